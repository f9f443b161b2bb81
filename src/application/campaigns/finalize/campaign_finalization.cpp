/*
 * Runs a campaign's finalisation. The submitted draft is checked again, its variants are planned,
 * the sending-health guard is consulted, and the account, transport and attachment are checked
 * under one short hold of the database lock. The audience is then resolved, classified against the
 * plan and summarised, and any block reason refuses the campaign. The due time is checked next,
 * and only then is the draft saved. A scheduled campaign's existing job id is read before that
 * save so the snapshot can re-arm the job instead of creating one. The snapshot is written under
 * the lock, and the summary is read after that lock's scope ends.
 */
#include "application/campaigns/finalize/campaign_finalization.h"

#include "application/app_state.h"
#include "application/campaigns/audience/audience_resolution.h"
#include "application/campaigns/campaign_status.h"
#include "application/campaigns/drafts/draft_check.h"
#include "application/campaigns/drafts/draft_store.h"
#include "application/campaigns/finalize/snapshot_writer.h"
#include "application/campaigns/preview/campaign_preview.h"
#include "application/sending_health/sending_health.h"
#include "domain/ids.h"
#include "domain/messaging/messaging_transport.h"
#include "domain/messaging/transport_registry.h"
#include "infrastructure/database/row_reads.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::campaigns {
namespace {

constexpr char kAccountCheckSql[] =
    "SELECT transport_type, connection_state FROM messaging_accounts WHERE id = ? AND workspace_id = 'local'";
constexpr char kAttachmentKindSql[] =
    "SELECT kind, mime_type FROM reusable_attachments WHERE id = ? AND archived_at IS NULL";
constexpr char kCampaignStatusAndJobSql[] =
    "SELECT status, job_id FROM campaigns WHERE id = ? AND workspace_id = 'local' AND archived_at IS NULL";

constexpr char kUnsupportedAttachment[] = "transport does not support the selected attachment";

Status check_attachment(db::Connection& db, const CampaignDraftInput& draft, const TransportCapabilities& caps) {
  std::string kind;
  std::string mime;
  // The attachment must exist and not be archived; `read_found` ends the call when no row matches.
  LP_TRY_STATUS(db::read_found(db, kAttachmentKindSql, {*draft.attachment_id}, kind, mime));
  // A kind passes only when its matching capability flag is set, so any other kind is refused. For
  // example, "video" with `supports_video` false gives TRANSPORT_UNAVAILABLE.
  const bool supported = (kind == "image" && caps.supports_images) || (kind == "video" && caps.supports_video) ||
                         (kind == "document" && caps.supports_documents) || (kind == "voice" && caps.supports_voice);
  if (!supported) return fail(AppError::transport_unavailable(kUnsupportedAttachment));
  // The Meta header rules below apply only to the "meta_template" delivery mode; other modes stop
  // after the transport check.
  if (draft.delivery_mode != "meta_template") return {};
  // Voice and WebP images are refused as template headers even when the transport itself supports
  // them.
  if (kind == "voice" || mime == "image/webp") {
    return fail(AppError::validation("Meta template headers support image, video, or document attachments only"));
  }
  // The attachment's kind must equal the configured header type: an "image" attachment with header
  // type "video" fails.
  if (kind != draft.meta_template_config.header.type) {
    return fail(AppError::validation("the reusable attachment must match the approved Meta header type"));
  }
  return {};
}

// The account, its transport and the attachment, under one hold of the lock.
Status check_account_and_attachment(AppState& state, const CampaignDraftInput& draft) {
  // The lock is held until return, so the account read, the `capabilities` call and the attachment
  // read all happen under one hold.
  auto db = state.db->lock();
  std::string transport_type;
  std::string connection_state;
  LP_TRY_STATUS(db::read_found(*db, kAccountCheckSql, {draft.account_id}, transport_type, connection_state));
  // Any state other than exactly "connected" is refused.
  if (connection_state != "connected") {
    return fail(AppError::authentication_required("messaging account must be connected"));
  }
  const std::shared_ptr<MessagingTransport> transport = transport_for_type(state.transports, transport_type);
  if (transport == nullptr) return fail(AppError::transport_unavailable("transport adapter unavailable"));
  const TransportCapabilities caps = transport->capabilities(draft.account_id);
  if (!caps.supports_text) return fail(AppError::transport_unavailable("transport does not support text"));
  // Without an attachment there is nothing more to check.
  if (!draft.attachment_id) return {};
  return check_attachment(*db, draft, caps);
}

// The job a scheduled campaign already owns, to be re-armed instead of replaced.
Result<std::optional<std::string>> job_to_reuse(AppState& state, const std::string& campaign_id) {
  auto db = state.db->lock();
  LP_TRY(auto select, db->prepare(kCampaignStatusAndJobSql));
  select.bind(1, campaign_id);
  LP_TRY(const bool found, select.step());
  // A missing campaign, or one in any status but 'scheduled', reuses no job; a NULL `job_id` on a
  // scheduled row also yields none.
  if (!found || select.column_text(0) != kStatusScheduled) return std::optional<std::string>{};
  return select.column_optional_text(1);
}

// Example: reasons {"a", "b"} give the prefix followed by "a,b"; no reasons give the prefix alone.
std::string blocked_detail(const std::vector<std::string>& reasons) {
  std::string detail(kFinalizationBlockedPrefix);
  for (std::size_t i = 0; i < reasons.size(); ++i) {
    if (i > 0) detail += ',';
    detail += reasons[i];
  }
  return detail;
}

}  // namespace

Result<CampaignSummary> finalize_campaign_snapshot(AppState& state, FinalizeCampaignInput input) {
  if (!input.safety_acknowledged) return fail(AppError::validation("campaign safety acknowledgement is required"));
  const CampaignDraftInput& draft = input.draft;
  LP_TRY_STATUS(validate_campaign_draft(draft));
  LP_TRY(const CampaignVariantPlan plan, validate_campaign_variants(draft.variant_mode, draft.variants));
  // The guard's pauses are already committed when it returns; `health_paused` is carried into the
  // snapshot plan.
  LP_TRY(const bool health_paused, guard_campaign_finalization_health(state, draft.account_id));
  LP_TRY_STATUS(check_account_and_attachment(state, draft));

  LP_TRY(std::vector<AudienceRow> rows, resolve_campaign_audience(state, draft.account_id, draft.source));
  const std::vector<ClassifiedRecipient> classified = classify_campaign_recipients(std::move(rows), draft, plan);
  const CampaignPreview preview = summarize_campaign_preview(classified, draft.unknown_consent_policy, plan.variants);
  // A blocked preview refuses the call before the draft save, so nothing of the draft is written.
  if (!preview.can_finalize) return fail(AppError::conflict(blocked_detail(preview.block_reasons)));

  const Clock& clock = *state.clock;
  const std::int64_t now = clock.now_ms();
  // Example: with now = 1,000,000, a schedule of 950,000 is accepted because it is only 50,000 ms
  // behind, and the campaign runs at once since due is not after now. A schedule of 939,999 is
  // 60,001 ms behind and is rejected.
  const std::int64_t due = input.scheduled_at.value_or(now);
  if (due < now - kDueTimeGraceMs) return fail(AppError::validation("scheduled time cannot be in the past"));

  std::optional<std::string> reused_job;
  if (draft.id) {
    // This is read before `persist_campaign_draft`, which may write the campaign row.
    LP_TRY(reused_job, job_to_reuse(state, *draft.id));
  }
  LP_TRY(const CampaignSummary saved, persist_campaign_draft(state, draft, false));

  const SnapshotPlan snapshot{.campaign_id = saved.id,
                              .job_id = reused_job ? *reused_job : new_uuid_v7(clock),
                              .due = due,
                              .now = now,
                              .health_paused = health_paused,
                              .preview_excluded = preview.summary.total - preview.summary.eligible};
  {
    // The scope releases the lock before `load_campaign_summary`, which takes `state` rather than
    // the held connection.
    auto db = state.db->lock();
    LP_TRY_STATUS(write_campaign_snapshot(*db, clock, snapshot, classified));
  }
  return load_campaign_summary(state, saved.id);
}

}  // namespace lumapost::campaigns
