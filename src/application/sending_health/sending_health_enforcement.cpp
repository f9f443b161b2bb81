// Acting on an assessment: pausing the account's scheduled and running campaigns and their jobs.
#include <nlohmann/json.hpp>

#include "application/app_state.h"
#include "application/audit/audit_log.h"
#include "application/sending_health/sending_health.h"
#include "domain/ids.h"
#include "infrastructure/database/row_writes.h"

namespace lumapost {
namespace {

// Ordered by id, so the campaign events are inserted in a fixed order.
constexpr std::string_view kActiveCampaignsSql =
    "SELECT id FROM campaigns WHERE account_id = ? AND status IN ('scheduled', 'running') AND archived_at IS NULL "
    "ORDER BY id";

// Pending jobs pause at once; running ones are asked to pause at their next check.
constexpr std::string_view kPauseJobsSql =
    "UPDATE jobs SET status = CASE WHEN status = 'pending' THEN 'paused' ELSE status END, "
    "pause_requested = CASE WHEN status = 'running' THEN 1 ELSE pause_requested END, updated_at = ? "
    "WHERE status IN ('pending', 'running') AND id IN (SELECT job_id FROM campaigns WHERE account_id = ? "
    "AND job_id IS NOT NULL)";

// Uses the same filter as kActiveCampaignsSql inside the same transaction, so the campaigns paused
// are the ones listed for events.
constexpr std::string_view kPauseCampaignsSql =
    "UPDATE campaigns SET status = 'paused', updated_at = ? WHERE account_id = ? "
    "AND status IN ('scheduled', 'running') AND archived_at IS NULL";

constexpr std::string_view kCampaignEventSql =
    "INSERT INTO campaign_events (id, campaign_id, event_type, summary_json, occurred_at) "
    "VALUES (?, ?, 'campaign.sending_health_paused', ?, ?)";

// Every write runs inside one transaction. An error at any step returns before commit, so a
// partial pause is never kept.
Status pause_account_campaigns(db::Connection& c, const Clock& clock, std::string_view account_id,
                               std::string_view action, std::int64_t now) {
  LP_TRY(auto tx, db::Transaction::begin(c));
  std::vector<std::string> ids;
  {
    LP_TRY(auto s, c.prepare(kActiveCampaignsSql));
    s.bind(1, account_id);
    while (true) {
      LP_TRY(const bool row, s.step());
      if (!row) break;
      ids.push_back(s.column_text(0));
    }
  }
  if (ids.empty()) return {};  // nothing to pause: the transaction rolls back unwritten
  // The job update finds its jobs through the account's campaigns.job_id, so it needs no list of
  // ids. It runs before the campaigns are paused.
  LP_TRY_STATUS(db::run_bound(c, kPauseJobsSql, now, account_id));
  LP_TRY_STATUS(db::run_bound(c, kPauseCampaignsSql, now, account_id));
  // Every event gets the same summary, for example {"action":"pause"}.
  const std::string summary = nlohmann::ordered_json{{"action", action}}.dump();
  for (const auto& id : ids) {
    // Each campaign event gets a fresh id from new_uuid_v7.
    LP_TRY_STATUS(db::run_bound(c, kCampaignEventSql, new_uuid_v7(), id, summary, now));
  }
  // One audit row is written per enforcement that paused something, not one per campaign.
  LP_TRY_STATUS(record_audit_event(c, clock,
                                   AuditEvent{.event_type = "sending_health.campaigns_paused",
                                              .entity_type = "messaging_account",
                                              .entity_id = account_id,
                                              .occurred_at = now,
                                              .actor_type = "system"}));
  return tx.commit();
}

}  // namespace

// The assessment takes and releases the lock itself, and the pause takes it again. The pause acts
// on the campaigns it finds at that moment, not on those seen during the assessment.
Result<SendingHealthAssessment> enforce_account_sending_health(AppState& state, std::string_view account_id) {
  LP_TRY(auto assessment, assess_account_sending_health(state, account_id));
  const auto& action = assessment.effective_action;
  // The actions "none" and "warn" return the assessment without writing anything.
  if (action != kHealthActionPause && action != kHealthActionPrevent) return assessment;
  const std::int64_t now = state.clock->now_ms();
  // The lock stays held until the function returns, covering the whole transaction.
  auto db = state.db->lock();
  LP_TRY_STATUS(pause_account_campaigns(*db, *state.clock, account_id, action, now));
  return assessment;
}

Result<bool> guard_campaign_finalization_health(AppState& state, std::string_view account_id) {
  LP_TRY(const auto assessment, enforce_account_sending_health(state, account_id));
  // A "prevent" verdict has already paused the account's campaigns inside
  // enforce_account_sending_health before this Conflict is returned.
  if (assessment.effective_action == kHealthActionPrevent) {
    return fail(AppError::conflict("account sending health policy prevents campaign finalization"));
  }
  return assessment.effective_action == kHealthActionPause;
}

}  // namespace lumapost
