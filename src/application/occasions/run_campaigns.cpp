/*
 * Hands the eligible contacts of one occasion run to the campaign engine, one campaign per
 * template variant chosen. queue_occasion_language_campaigns resolves the variants and groups
 * contacts by the variant each one gets. For each group it reserves a campaign id in
 * occasion_run_campaigns, skips the group if that campaign has already left draft, and calls
 * create_occasion_campaign. It then marks the row queued or failed. Every helper locks the
 * database only for its own statements, so the lock is free while a campaign is created and
 * finalised.
 */
#include "application/occasions/run_campaigns.h"

#include <algorithm>
#include <vector>

#include "application/app_state.h"
#include "application/campaigns/campaign_audit.h"
#include "application/campaigns/campaign_status.h"
#include "application/campaigns/finalize/campaign_finalization.h"
#include "application/campaigns/preview/campaign_preview.h"
#include "application/occasions/occasion_campaign.h"
#include "application/occasions/occasion_templates.h"
#include "domain/ids.h"
#include "infrastructure/database/row_writes.h"
#include "infrastructure/json/json_writer.h"
#include "infrastructure/testing/crash_points.h"

namespace lumapost::occasions {
namespace {

// The lookup is keyed by run and language code, so a retried run finds the campaign id an earlier
// attempt reserved.
constexpr char kSelectRunCampaign[] =
    "SELECT campaign_id FROM occasion_run_campaigns WHERE run_id=?1 AND language_code=?2";
constexpr char kInsertRunCampaign[] =
    "INSERT INTO occasion_run_campaigns(id,run_id,campaign_id,template_id,language_code,recipient_count,"
    "draft_json,status,created_at,updated_at) VALUES(?1,?2,?3,?4,?5,?6,?7,'preparing',?8,?8)";
constexpr char kSelectCampaignStatus[] = "SELECT status FROM campaigns WHERE id=?1";
// A row queued again after an earlier failure drops that failure's code.
constexpr char kMarkQueued[] =
    "UPDATE occasion_run_campaigns SET status='queued',error_code=NULL,updated_at=?1 WHERE campaign_id=?2";
constexpr char kMarkFailed[] =
    "UPDATE occasion_run_campaigns SET status='failed',error_code=?1,updated_at=?2 WHERE campaign_id=?3";
constexpr char kDeleteDraft[] = "DELETE FROM campaigns WHERE id=?1 AND status='draft'";
constexpr std::string_view kAuditDeleted = "campaign.deleted";

// `variant` points into the vector passed to group_by_variant, so a group must not outlive that
// vector.
struct LanguageGroup {
  const OccasionTemplateVariant* variant;
  std::vector<std::string> contact_ids;
};

// Groups are kept in order of first appearance by a linear search over the groups already made. If
// "de" and "en" map to different variants, candidates in the order de, en, de yield a "de" group
// with two contacts, then an "en" group with one.
std::vector<LanguageGroup> group_by_variant(const std::vector<OccasionTemplateVariant>& variants, bool match_language,
                                            std::span<const UpcomingOccasion> eligible) {
  std::vector<LanguageGroup> groups;
  for (const UpcomingOccasion& candidate : eligible) {
    const OccasionTemplateVariant& chosen =
        choose_occasion_template(variants, match_language, candidate.template_language);
    auto group = std::ranges::find(groups, chosen.id, [](const LanguageGroup& g) { return g.variant->id; });
    // insert returns an iterator to the new element, so the push_back below lands in the group
    // just made.
    if (group == groups.end()) group = groups.insert(groups.end(), LanguageGroup{&chosen, {}});
    group->contact_ids.push_back(candidate.contact_id);
  }
  return groups;
}

// Builds {"contactIds":[...],"templateId":"..."} from the group, and that text is stored in the
// row's draft_json column.
std::string draft_json(const LanguageGroup& group) {
  json::JsonWriter w;
  w.begin_object().key("contactIds").begin_array();
  for (const std::string& id : group.contact_ids) w.value(id);
  w.end_array().key("templateId").value(group.variant->id).end_object();
  return std::move(w).take();
}

// The campaign id the run's row for this language reserves, inserting the row the first time.
Result<std::string> reserve_campaign_id(AppState& state, const std::string& run_id, const LanguageGroup& group,
                                        std::int64_t now) {
  // The select and the insert run under one held lock, so the check and the reservation are not
  // separated by other work on this connection.
  auto db = state.db->lock();
  LP_TRY(auto select, db->prepare(kSelectRunCampaign));
  select.bind(1, run_id).bind(2, group.variant->language_code);
  LP_TRY(const bool found, select.step());
  // An existing row's id is reused as it is. Its recipient_count and draft_json are not refreshed
  // from the current group.
  if (found) return select.column_text(0);
  // Two UUIDs are drawn: this one is the reserved campaign id, and the one passed to the insert
  // below is the link row's own id.
  std::string campaign_id = new_uuid_v7(*state.clock);
  LP_TRY_STATUS(db::run_bound(*db, kInsertRunCampaign, new_uuid_v7(*state.clock), run_id, campaign_id,
                              group.variant->id, group.variant->language_code,
                              static_cast<std::int64_t>(group.contact_ids.size()), draft_json(group), now));
  return campaign_id;
}

// True when the campaign exists past its draft: an earlier attempt finished it.
Result<bool> campaign_done(AppState& state, const std::string& campaign_id) {
  auto db = state.db->lock();
  LP_TRY(auto select, db->prepare(kSelectCampaignStatus));
  select.bind(1, campaign_id);
  LP_TRY(const bool found, select.step());
  return found && select.column_text(0) != campaigns::kStatusDraft;
}

Status mark_queued(AppState& state, const std::string& campaign_id, std::int64_t now) {
  auto db = state.db->lock();
  return db::run_bound(*db, kMarkQueued, now, campaign_id);
}

Status mark_failed(AppState& state, const std::string& campaign_id, std::string_view code, std::int64_t now) {
  auto db = state.db->lock();
  return db::run_bound(*db, kMarkFailed, code, now, campaign_id);
}

// A campaign left without anyone to send to is not kept as a draft the user never made.
Status remove_draft(AppState& state, const std::string& campaign_id, std::int64_t now) {
  auto db = state.db->lock();
  LP_TRY(auto tx, db::Transaction::begin(*db, db::TransactionMode::kImmediate));
  LP_TRY_STATUS(db::run_bound(*db, kDeleteDraft, campaign_id));
  if (db->changes() == 1) {
    LP_TRY_STATUS(campaigns::write_campaign_audit_event(tx, *state.clock, kAuditDeleted, campaign_id, now));
  }
  return tx.commit();
}

// Only "no eligible recipient" among the block reasons: the group is empty, not broken.
bool only_nobody_eligible(const AppError& error) {
  // The detail must equal the prefix plus that one reason exactly. A detail that names any other
  // reason, or several, does not match and counts as a real failure.
  return error.kind() == ErrorKind::kConflict &&
         error.detail() == std::string(campaigns::kFinalizationBlockedPrefix) +
                               std::string(campaigns::kBlockNoEligibleRecipients);
}

}  // namespace

Result<std::int64_t> queue_occasion_language_campaigns(AppState& state, const SaveOccasionInput& rule,
                                                       const std::string& run_id, const std::string& local_run_date,
                                                       std::int64_t scheduled_at, std::int64_t now,
                                                       std::span<const UpcomingOccasion> eligible) {
  std::vector<OccasionTemplateVariant> variants;
  {
    auto db = state.db->lock();
    LP_TRY(variants, resolve_occasion_templates(*db, rule));
  }
  const std::vector<LanguageGroup> groups = group_by_variant(variants, rule.match_preferred_language, eligible);
  // A run prepared late starts now rather than in the past: with scheduled_at 1000 and now 5000,
  // send_at is 5000.
  const std::int64_t send_at = std::max(scheduled_at, now);

  std::int64_t queued = 0;
  for (const LanguageGroup& group : groups) {
    // Lets a test stop a run half-way, with some languages' campaigns made and others not.
    if (&group != &groups.front()) pass_crash_point(kCrashBetweenLanguageGroups);
    LP_TRY(const std::string campaign_id, reserve_campaign_id(state, run_id, group, now));
    LP_TRY(const bool done, campaign_done(state, campaign_id));
    // A finished campaign is neither recounted nor re-marked; its row keeps whatever status it
    // had.
    if (done) continue;
    auto created = create_occasion_campaign(state, rule, *group.variant, group.contact_ids, send_at,
                                            local_run_date, campaign_id);
    if (created.has_value()) {
      // Only contacts of campaigns created and finalised in this call add to the answer.
      queued += static_cast<std::int64_t>(group.contact_ids.size());
      LP_TRY_STATUS(mark_queued(state, campaign_id, now));
      continue;
    }
    if (only_nobody_eligible(created.error())) {
      // The row is marked failed before its draft is removed, and the loop goes on to the next
      // language.
      LP_TRY_STATUS(mark_failed(state, campaign_id, kNoEligibleRecipients, now));
      LP_TRY_STATUS(remove_draft(state, campaign_id, now));
      continue;
    }
    // Any other failure marks this row and ends the call, leaving later groups untouched.
    LP_TRY_STATUS(mark_failed(state, campaign_id, kCampaignPrepareFailed, now));
    return fail(std::move(created).error());
  }
  return queued;
}

}  // namespace lumapost::occasions
