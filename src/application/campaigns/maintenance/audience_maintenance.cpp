/*
 * Edits the audience of a paused campaign in one of two ways. A refresh re-resolves and
 * reclassifies the stored draft's audience and rewrites the unsent part of the snapshot. A removal
 * deletes a single pending recipient that has never been attempted. Each write runs in its own
 * IMMEDIATE transaction that first requires the campaign to be paused, then updates the send job's
 * counts and writes an audit row before committing. Resolution happens before the lock is taken,
 * so the paused check inside the transaction is what guards the write. Both calls answer the first
 * report page, loaded after the lock's scope ends.
 */
#include "application/campaigns/maintenance/audience_maintenance.h"

#include <optional>
#include <vector>

#include "application/app_state.h"
#include "application/campaigns/audience/audience_resolution.h"
#include "application/campaigns/campaign_audit.h"
#include "application/campaigns/campaign_status.h"
#include "application/campaigns/drafts/draft_check.h"
#include "application/campaigns/drafts/draft_store.h"
#include "application/campaigns/finalize/snapshot_writer.h"
#include "application/campaigns/preview/recipient_classification.h"
#include "application/campaigns/reports/campaign_report.h"
#include "domain/ids.h"
#include "infrastructure/database/row_reads.h"
#include "infrastructure/database/row_writes.h"
#include "infrastructure/database/sqlite.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::campaigns {
namespace {

constexpr char kCampaignStatusSql[] = "SELECT status, job_id FROM campaigns WHERE id = ?1 AND workspace_id = 'local'";
// Only 'pending' and 'excluded' recipients are removed; rows in any other status survive and keep
// their destinations.
constexpr char kDeleteUnsentSql[] =
    "DELETE FROM campaign_recipients WHERE campaign_id = ?1 AND status IN ('pending', 'excluded')";
constexpr char kDeleteExclusionsSql[] = "DELETE FROM campaign_snapshot_exclusions WHERE campaign_id = ?1";
// These are the destinations of the recipients that survived the delete. The set ignores the ORDER
// BY, and duplicates collapse into one entry.
constexpr char kKeptDestinationsSql[] =
    "SELECT destination_normalized FROM campaign_recipients WHERE campaign_id = ?1 ORDER BY id";
// The total counts every recipient, and current counts those no longer pending. Example: 3
// surviving sent rows plus 5 newly inserted pending rows give total 8 and current 3.
constexpr char kRecountJobSql[] =
    "UPDATE jobs SET progress_total = (SELECT count(*) FROM campaign_recipients WHERE campaign_id = ?1), "
    "progress_current = (SELECT count(*) FROM campaign_recipients WHERE campaign_id = ?1 AND status <> 'pending'), "
    "updated_at = ?2 WHERE id = ?3";
constexpr char kTouchCampaignSql[] = "UPDATE campaigns SET updated_at = ?1 WHERE id = ?2";
constexpr char kInsertRefreshedEventSql[] =
    "INSERT INTO campaign_events (id, campaign_id, event_type, summary_json, occurred_at) "
    "VALUES (?1, ?2, 'campaign.audience_refreshed', '{}', ?3)";
// Only a pending recipient with no attempts matches; any other state deletes nothing.
constexpr char kDeleteUnsentRecipientSql[] =
    "DELETE FROM campaign_recipients WHERE id = ?1 AND campaign_id = ?2 AND status = 'pending' AND attempt_count = 0";
// The job is found through the campaign row; a campaign with a NULL job id updates no job.
constexpr char kRecountJobTotalSql[] =
    "UPDATE jobs SET progress_total = (SELECT count(*) FROM campaign_recipients WHERE campaign_id = ?1), "
    "updated_at = ?2 WHERE id = (SELECT job_id FROM campaigns WHERE id = ?1)";

struct CampaignState {
  std::string status;
  std::optional<std::string> job_id;
};

// The campaign's status and job, read inside the write transaction; NOT_FOUND without a row,
// CONFLICT `not_paused` unless it is paused.
Result<CampaignState> require_paused(db::Connection& db, const std::string& campaign_id, const char* not_paused) {
  CampaignState campaign;
  // A missing campaign ends the call from `read_found` before the status test.
  LP_TRY_STATUS(db::read_found(db, kCampaignStatusSql, {campaign_id}, campaign.status, campaign.job_id));
  // Each caller passes its own CONFLICT message for a campaign that is not paused.
  if (campaign.status != kStatusPaused) return fail(AppError::conflict(not_paused));
  return campaign;
}

Result<KeptDestinations> kept_destinations(db::Connection& db, const std::string& campaign_id) {
  LP_TRY(auto select, db.prepare(kKeptDestinationsSql));
  select.bind(1, campaign_id);
  KeptDestinations kept;
  for (;;) {
    LP_TRY(const bool row, select.step());
    if (!row) return kept;
    LP_TRY(std::string destination, select.strict_text(0));
    kept.insert(std::move(destination));
  }
}

Status write_refreshed_audience(db::Connection& db, const Clock& clock, const std::string& campaign_id,
                                std::int64_t now, const std::vector<ClassifiedRecipient>& classified) {
  LP_TRY(auto tx, db::Transaction::begin(db, db::TransactionMode::kImmediate));
  LP_TRY(const CampaignState campaign,
         require_paused(db, campaign_id, "only a paused campaign audience can be refreshed"));
  // Unsent rows and every exclusion are deleted before the kept set is read, so only
  // already-processed recipients block re-insertion.
  LP_TRY_STATUS(db::run_bound(db, kDeleteUnsentSql, campaign_id));
  LP_TRY_STATUS(db::run_bound(db, kDeleteExclusionsSql, campaign_id));
  LP_TRY(const KeptDestinations kept, kept_destinations(db, campaign_id));
  // A classified row whose destination is already held by a surviving recipient is skipped, so a
  // contact that was already sent to is not queued again.
  LP_TRY_STATUS(insert_snapshot_rows(db, clock, campaign_id, now, classified, kept));
  // Without a job there are no progress columns to recount.
  if (campaign.job_id) {
    LP_TRY_STATUS(db::run_bound(db, kRecountJobSql, campaign_id, now, *campaign.job_id));
  }
  LP_TRY_STATUS(db::run_bound(db, kTouchCampaignSql, now, campaign_id));
  LP_TRY_STATUS(db::run_bound(db, kInsertRefreshedEventSql, new_uuid_v7(clock), campaign_id, now));
  LP_TRY_STATUS(write_campaign_audit_event(tx, clock, kEventAudienceRefreshed, campaign_id, now));
  return tx.commit();
}

Status delete_unsent_recipient(db::Connection& db, const Clock& clock, const std::string& campaign_id,
                               const std::string& recipient_id, std::int64_t now) {
  LP_TRY(auto tx, db::Transaction::begin(db, db::TransactionMode::kImmediate));
  LP_TRY_STATUS(require_paused(db, campaign_id, "recipients can only be removed while the campaign is paused"));
  LP_TRY_STATUS(db::run_bound(db, kDeleteUnsentRecipientSql, recipient_id, campaign_id));
  // Zero changes covers an unknown id, another campaign's recipient, and a recipient that is not
  // pending or was already attempted.
  if (db.changes() < 1) return fail(AppError::conflict("only an unsent campaign recipient can be removed"));
  // Only `progress_total` is recomputed; the deleted row was pending, so `progress_current` is
  // left as it is.
  LP_TRY_STATUS(db::run_bound(db, kRecountJobTotalSql, campaign_id, now));
  LP_TRY_STATUS(write_campaign_audit_event(tx, clock, kAuditRecipientRemoved, campaign_id, now));
  return tx.commit();
}

Result<CampaignReportDetail> first_report_page(AppState& state, const std::string& campaign_id) {
  // Both operations answer page 1 sized by `kMaintenanceReportPageSize`.
  return load_campaign_report(state, CampaignReportDetailQuery{.campaign_id = campaign_id,
                                                               .page = 1,
                                                               .page_size = kMaintenanceReportPageSize});
}

}  // namespace

Result<CampaignReportDetail> refresh_campaign_audience(AppState& state, const std::string& campaign_id) {
  // The audience comes from the stored draft, not from any caller input.
  LP_TRY(const CampaignDraft draft, load_campaign_draft(state, campaign_id));
  // A variant plan that no longer validates ends the refresh before any write.
  LP_TRY(const CampaignVariantPlan plan, validate_campaign_variants(draft.variant_mode, draft.variants));
  LP_TRY(std::vector<AudienceRow> rows, resolve_campaign_audience(state, draft.account_id, draft.source));
  const std::vector<ClassifiedRecipient> classified = classify_campaign_recipients(std::move(rows), draft, plan);

  const Clock& clock = *state.clock;
  const std::int64_t now = clock.now_ms();
  {
    // The scope releases the lock before the report load, which takes `state` rather than the held
    // connection.
    auto db = state.db->lock();
    LP_TRY_STATUS(write_refreshed_audience(*db, clock, campaign_id, now, classified));
  }
  return first_report_page(state, campaign_id);
}

Result<CampaignReportDetail> remove_campaign_recipient(AppState& state, const std::string& campaign_id,
                                                       const std::string& recipient_id) {
  // Blank or whitespace-only ids are refused before the lock is taken.
  if (trim_unicode(campaign_id).empty() || trim_unicode(recipient_id).empty()) {
    return fail(AppError::validation("a campaign recipient is required"));
  }
  const Clock& clock = *state.clock;
  const std::int64_t now = clock.now_ms();
  {
    auto db = state.db->lock();
    LP_TRY_STATUS(delete_unsent_recipient(*db, clock, campaign_id, recipient_id, now));
  }
  return first_report_page(state, campaign_id);
}

}  // namespace lumapost::campaigns
