/*
 * Applies the user's pause, resume, cancel and restart actions to a campaign and its persistent
 * job, and marks recipients left mid-send as unconfirmed. The action text selects an `ActionRule`,
 * which gives the allowed starting statuses, the job and campaign updates, and whether sending
 * health is checked first. That check runs under its own short lock. Then, under one lock and one
 * transaction, the state is read and tested, the rows change, and an event row and an audit row
 * are written. The summary is loaded after the lock is released.
 */
#include "application/campaigns/control/campaign_control.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "application/app_state.h"
#include "application/campaigns/campaign_audit.h"
#include "application/campaigns/campaign_status.h"
#include "application/jobs/job_control.h"
#include "application/sending_health/sending_health.h"
#include "domain/ids.h"
#include "infrastructure/database/row_reads.h"
#include "infrastructure/database/row_writes.h"
#include "infrastructure/database/sqlite.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::campaigns {
namespace {

constexpr char kAccountSql[] = "SELECT account_id FROM campaigns WHERE id = ?1 AND workspace_id = 'local'";
// Archived campaigns are not found by this query, so every action refuses them. A null `job_id` is
// turned into a conflict by the caller.
constexpr char kCampaignStateSql[] =
    "SELECT status, job_id FROM campaigns WHERE id = ?1 AND workspace_id = 'local' AND archived_at IS NULL";
constexpr char kJobStatusSql[] = "SELECT status FROM jobs WHERE id = ?1";

// Every CASE reads the job's status as it was before the update.
constexpr char kPauseJobSql[] =
    "UPDATE jobs SET status = CASE WHEN status = 'pending' THEN 'paused' ELSE status END, "
    "pause_requested = CASE WHEN status = 'running' THEN 1 ELSE 0 END, updated_at = ?1 WHERE id = ?2";
// A pending or paused job is cancelled at once, with `completed_at` set. A running job keeps its
// status and is only flagged with cancel_requested = 1. Any other status is left unchanged, with
// the flag cleared.
constexpr char kCancelJobSql[] =
    "UPDATE jobs SET status = CASE WHEN status IN ('pending', 'paused') THEN 'cancelled' ELSE status END, "
    "cancel_requested = CASE WHEN status = 'running' THEN 1 ELSE 0 END, "
    "completed_at = CASE WHEN status IN ('pending', 'paused') THEN ?1 ELSE completed_at END, "
    "updated_at = ?1 WHERE id = ?2";
// ?1 now, ?2 the job, ?3 the campaign. Three more attempts past those already made.
constexpr char kRestartJobSql[] =
    "UPDATE jobs SET status = 'pending', progress_current = 0, "
    "progress_total = (SELECT count(*) FROM campaign_recipients WHERE campaign_id = ?3), scheduled_at = ?1, "
    "started_at = NULL, completed_at = NULL, lease_owner = NULL, lease_until = NULL, "
    "max_attempts = attempt_count + 3, pause_requested = 0, cancel_requested = 0, last_error_code = NULL, "
    "last_error_detail_safe = NULL, last_error_retryable = NULL, "
    "progress_message_key = 'jobs.progress.campaign', last_heartbeat_at = NULL, updated_at = ?1 WHERE id = ?2";

constexpr char kPauseCampaignSql[] = "UPDATE campaigns SET status = 'paused', updated_at = ?1 WHERE id = ?2";
constexpr char kResumeCampaignSql[] = "UPDATE campaigns SET status = 'running', updated_at = ?1 WHERE id = ?2";
constexpr char kCancelCampaignSql[] =
    "UPDATE campaigns SET status = 'cancelled', completed_at = ?1, updated_at = ?1 WHERE id = ?2";
constexpr char kRestartCampaignSql[] =
    "UPDATE campaigns SET status = 'running', scheduled_at = ?1, started_at = NULL, completed_at = NULL, "
    "current_run_number = current_run_number + 1, updated_at = ?1 WHERE id = ?2";
// `attempt_count` keeps counting so later idempotency keys stay unique; snapshot columns stay.
constexpr char kRestartRecipientsSql[] =
    "UPDATE campaign_recipients SET status = 'pending', next_attempt_at = NULL, last_error_code = NULL, "
    "sent_at = NULL, final_checked_at = NULL, transport_external_id = NULL WHERE campaign_id = ?1";

constexpr char kEventSql[] =
    "INSERT INTO campaign_events (id, campaign_id, event_type, summary_json, occurred_at) "
    "VALUES (?1, ?2, ?3, '{}', ?4)";

// This update is not limited to one campaign: every recipient row still in 'sending' becomes
// 'ambiguous', with the interrupted code and final check time ?1.
constexpr char kRecoverSendingSql[] =
    "UPDATE campaign_recipients SET status = 'ambiguous', last_error_code = 'INTERRUPTED_AMBIGUOUS', "
    "final_checked_at = ?1 WHERE status = 'sending'";

// Restart refuses any other job status, for example 'running' while a cancel flagged by
// kCancelJobSql has not yet been acted on.
constexpr std::array<std::string_view, 3> kRestartableJobStatuses = {"failed", "completed", "cancelled"};

enum class Action { kPause, kResume, kCancel, kRestart };

struct ActionRule {
  std::string_view name;
  std::string_view event_type;
  std::array<std::string_view, 3> campaign_statuses;  // unused places stay empty
  const char* job_sql;
  const char* campaign_sql;
  bool checks_health;
};

const ActionRule& rule_of(Action action) {
  static const ActionRule kRules[] = {
      {"pause", kEventPause, {kStatusScheduled, kStatusRunning}, kPauseJobSql, kPauseCampaignSql, false},
      {"resume", kEventResume, {kStatusPaused}, kResumeJobSql, kResumeCampaignSql, true},
      {"cancel", kEventCancel, {kStatusPaused, kStatusScheduled, kStatusRunning}, kCancelJobSql, kCancelCampaignSql,
       false},
      {"restart", kEventRestart, {kStatusFailed, kStatusCompleted, kStatusCancelled}, kRestartJobSql,
       kRestartCampaignSql, true},
  };
  // The table is indexed by the enum's value, so its rows must stay in the order of `Action`'s
  // members: pause, resume, cancel, restart.
  return kRules[static_cast<int>(action)];
}

// The match against the rule names is exact and case-sensitive, so "Pause" gives nullopt and is
// reported as an unsupported action.
std::optional<Action> parse_action(std::string_view text) {
  for (const Action action : {Action::kPause, Action::kResume, Action::kCancel, Action::kRestart}) {
    if (rule_of(action).name == text) return action;
  }
  return std::nullopt;
}

// Runs the account's sending-health enforcement; only a none or warn verdict lets the action on.
Status check_sending_health(AppState& state, const std::string& campaign_id) {
  std::string account_id;
  {
    // The lock is held only for the account read and is released before the health guard runs.
    auto db = state.db->lock();
    LP_TRY_STATUS(db::read_found(*db, kAccountSql, {campaign_id}, account_id));
  }
  // A true `paused` means the policy holds the campaign, which is reported as a conflict; a guard
  // error passes through unchanged.
  LP_TRY(const bool paused, guard_campaign_finalization_health(state, account_id));
  if (paused) return fail(AppError::conflict("account sending health policy keeps this campaign paused"));
  return {};
}

Result<std::string> read_job_status(db::Connection& connection, const std::string& job_id) {
  LP_TRY(auto select, connection.prepare(kJobStatusSql));
  select.bind(1, job_id);
  LP_TRY(const bool found, select.step());
  if (!found) return fail(AppError::from_database(DatabaseError{std::nullopt, "campaign job row is missing"}));
  return select.column_text(0);
}

// Restart sets every recipient of the campaign back to 'pending', then re-arms the job: 120
// recipients give progress_total 120, and 2 attempts already made give max_attempts 5. The other
// actions run their single job update. The campaign row is updated last in every case.
Status change_rows(db::Connection& connection, Action action, const ActionRule& rule, std::int64_t now,
                   const std::string& campaign_id, const std::string& job_id) {
  if (action == Action::kRestart) {
    LP_TRY_STATUS(db::run_bound(connection, kRestartRecipientsSql, campaign_id));
    LP_TRY_STATUS(db::run_bound(connection, kRestartJobSql, now, job_id, campaign_id));
  } else {
    LP_TRY_STATUS(db::run_bound(connection, rule.job_sql, now, job_id));
  }
  return db::run_bound(connection, rule.campaign_sql, now, campaign_id);
}

// Every read and write shares `tx`. Any early return drops it uncommitted, so a refused action or
// a failed write leaves the campaign, job, event and audit rows as they were.
Status apply_in_transaction(db::Connection& connection, const Clock& clock, Action action,
                            const std::string& campaign_id, std::int64_t now) {
  const ActionRule& rule = rule_of(action);
  LP_TRY(auto tx, db::Transaction::begin(connection));
  std::string status;
  std::optional<std::string> job_id;
  LP_TRY_STATUS(db::read_found(connection, kCampaignStateSql, {campaign_id}, status, job_id));
  if (!job_id) return fail(AppError::conflict("campaign has no persistent job"));
  LP_TRY(const std::string job_status, read_job_status(connection, *job_id));

  // An empty status is refused first because the rule's unused slots are empty strings and would
  // otherwise match it. For example, pausing a 'paused' campaign fails because 'paused' is not one
  // of {scheduled, running}.
  if (status.empty() || !is_one_of(rule.campaign_statuses, status)) {
    return fail(AppError::conflict("campaign action is invalid for its current status"));
  }
  if (action == Action::kRestart && !is_one_of(kRestartableJobStatuses, job_status)) {
    return fail(AppError::conflict("campaign queue must finish stopping before restart"));
  }
  LP_TRY_STATUS(change_rows(connection, action, rule, now, campaign_id, *job_id));

  LP_TRY_STATUS(db::run_bound(connection, kEventSql, new_uuid_v7(clock), campaign_id, rule.event_type, now));
  LP_TRY_STATUS(write_campaign_audit_event(tx, clock, rule.event_type, campaign_id, now));
  return tx.commit();
}

}  // namespace

// An unknown action or an unconfirmed restart fails before any lock is taken. `now` is read once
// and stamps every row of the change.
Result<CampaignSummary> apply_campaign_action(AppState& state, CampaignControlInput input) {
  const std::optional<Action> action = parse_action(input.action);
  if (!action) return fail(AppError::validation("unsupported campaign action"));
  if (*action == Action::kRestart && !input.confirmed) {
    return fail(AppError::validation("campaign restart requires confirmation"));
  }
  if (rule_of(*action).checks_health) {
    LP_TRY_STATUS(check_sending_health(state, input.campaign_id));
  }
  const std::int64_t now = state.clock->now_ms();
  {
    auto db = state.db->lock();
    LP_TRY_STATUS(apply_in_transaction(*db, *state.clock, *action, input.campaign_id, now));
  }
  // The summary is loaded only after the block has released the lock, because
  // load_campaign_summary takes the lock itself; it then sees the committed change.
  return load_campaign_summary(state, input.campaign_id);
}

// The count comes from the connection's change counter, read while the lock is still held, so no
// other statement's count can come between the update and the read.
Result<std::uint64_t> recover_interrupted_campaign_sends(AppState& state) {
  const std::int64_t now = state.clock->now_ms();
  auto db = state.db->lock();
  LP_TRY_STATUS(db::run_bound(*db, kRecoverSendingSql, now));
  return static_cast<std::uint64_t>(db->changes());
}

}  // namespace lumapost::campaigns
