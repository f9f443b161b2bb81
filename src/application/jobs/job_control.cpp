/*
 * Parses a user's job action, checks it against the job's current status and applies it in one
 * transaction. That transaction changes the jobs row, mirrors the result into the records the job
 * serves and writes an audit event. kJobActionRules is both the parser's word list and the table
 * of allowed source statuses, indexed by JobAction's value. control_job_record validates before
 * locking and releases the database lock before touching the secure store. It then reloads the
 * record so the answer reflects the committed row.
 */
#include "application/jobs/job_control.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "application/app_state.h"
#include "application/audit/audit_log.h"
#include "application/jobs/backup_passphrase.h"
#include "application/jobs/job_mirror.h"
#include "application/jobs/job_vocabulary.h"
#include "domain/ids.h"
#include "infrastructure/database/row_reads.h"
#include "infrastructure/database/row_writes.h"
#include "infrastructure/database/sqlite.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost {
namespace {

namespace jv = job_vocabulary;

// Scoped to workspace 'local', so a job of any other workspace is treated like an unknown id.
constexpr char kReadJobSql[] = "SELECT status, job_type, payload_json FROM jobs WHERE id = ? AND workspace_id = 'local'";

constexpr char kRequestPauseSql[] = "UPDATE jobs SET pause_requested = 1, updated_at = ?1 WHERE id = ?2";
constexpr char kPauseSql[] =
    "UPDATE jobs SET status = 'paused', pause_requested = 0, lease_owner = NULL, lease_until = NULL, "
    "updated_at = ?1 WHERE id = ?2";
constexpr char kRequestCancelSql[] = "UPDATE jobs SET cancel_requested = 1, updated_at = ?1 WHERE id = ?2";
constexpr char kCancelSql[] =
    "UPDATE jobs SET status = 'cancelled', cancel_requested = 0, pause_requested = 0, completed_at = ?1, "
    "lease_owner = NULL, lease_until = NULL, updated_at = ?1 WHERE id = ?2";
// Retry allows up to three more attempts beyond those already used: attempt_count 5 with
// max_attempts 5 gives 5 + min(5, 3) = 8, and max_attempts 2 gives 7, the same as
// retried_max_attempts in the header.
constexpr char kRetrySql[] =
    "UPDATE jobs SET status = 'pending', max_attempts = attempt_count + min(max_attempts, 3), scheduled_at = ?1, "
    "started_at = NULL, completed_at = NULL, lease_owner = NULL, lease_until = NULL, pause_requested = 0, "
    "cancel_requested = 0, last_error_code = NULL, last_error_detail_safe = NULL, last_error_retryable = NULL, "
    "updated_at = ?1 WHERE id = ?2";

// Each action's word and the statuses it may start from (unused places stay empty), in the
// order of JobAction.
struct JobActionRule {
  JobAction action;
  const char* name;
  std::array<std::string_view, 3> from;
};
// rule_of indexes this array by the enum's numeric value, so the rows must keep JobAction's order
// with exactly one row per enumerator.
constexpr JobActionRule kJobActionRules[] = {
    {JobAction::kPause, "pause", {jv::kPending, jv::kRunning}},
    {JobAction::kResume, "resume", {jv::kPaused}},
    {JobAction::kCancel, "cancel", {jv::kPending, jv::kRunning, jv::kPaused}},
    {JobAction::kRetry, "retry", {jv::kFailed}},
};

const JobActionRule& rule_of(JobAction action) { return kJobActionRules[static_cast<std::size_t>(action)]; }

// A running job is only flagged, because its handler holds the row until it sees the flag. A
// pending or paused job is changed at once and loses its lease.
const char* change_sql(JobAction action, bool running) {
  switch (action) {
    case JobAction::kPause: return running ? kRequestPauseSql : kPauseSql;
    case JobAction::kResume: return kResumeJobSql;
    case JobAction::kCancel: return running ? kRequestCancelSql : kCancelSql;
    case JobAction::kRetry: return kRetrySql;
  }
  return kRetrySql;
}

// The status written into campaigns or import sessions. Resume and retry put a campaign back to
// "running" but any other served record to "queued".
const char* mirrored_status(JobAction action, std::string_view job_type) {
  const bool campaign = job_type == jv::kCampaignSend;
  switch (action) {
    case JobAction::kPause: return "paused";
    case JobAction::kResume: return campaign ? "running" : "queued";
    case JobAction::kCancel: return "cancelled";
    case JobAction::kRetry: return campaign ? "running" : "queued";
  }
  return "queued";
}

struct ControlledJob {
  std::string job_type;
  std::string payload_json;
};

Result<ControlledJob> apply_action(db::Connection& connection, const std::string& job_id, JobAction action,
                                   std::int64_t now, const Clock& clock) {
  LP_TRY(auto tx, db::Transaction::begin(connection));
  std::string status;
  ControlledJob job;
  LP_TRY_STATUS(db::read_found(connection, kReadJobSql, {job_id}, status, job.job_type, job.payload_json));
  LP_TRY_STATUS(check_job_action_allowed(status, action));

  // Taken from the status read in this same transaction, so the chosen statement matches the state
  // the check accepted.
  const bool running = status == jv::kRunning;
  LP_TRY_STATUS(db::run_bound(connection, change_sql(action, running), now, job_id));
  LP_TRY_STATUS(mirror_status_into_served_records(connection, job_id, job.job_type,
                                                  mirrored_status(action, job.job_type), now));
  // A cancelled job that never runs again would leave its record "queued" for ever; a running one
  // is mirrored by the worker when its handler returns.
  if (action == JobAction::kCancel && !running) {
    LP_TRY_STATUS(mirror_job_status_into_portability_record(connection, job_id, job.job_type));
  }
  const std::string event_type = std::string("job.") + job_action_text(action);
  LP_TRY_STATUS(record_audit_event(
      connection, clock,
      AuditEvent{.event_type = event_type, .entity_type = "job", .entity_id = job_id, .occurred_at = now}));
  LP_TRY_STATUS(tx.commit());
  return job;
}

}  // namespace

Result<JobAction> parse_job_action(std::string_view action) {
  for (const JobActionRule& rule : kJobActionRules) {
    // Compares the whole string, so "Pause" or " pause" is rejected.
    if (rule.name == action) return rule.action;
  }
  return fail(AppError::validation("unsupported job action"));
}

const char* job_action_text(JobAction action) { return rule_of(action).name; }

Status check_job_action_allowed(std::string_view status, JobAction action) {
  // The explicit empty check is needed because the unused places of `from` hold empty views, which
  // an empty status would otherwise match.
  if (status.empty() || !is_one_of(rule_of(action).from, status)) {
    return fail(AppError::conflict("the job cannot perform that action from its current state"));
  }
  return {};
}

Result<JobRecord> control_job_record(AppState& state, const JobControlInput& input) {
  if (is_ascii_blank(input.job_id)) return fail(AppError::validation("job id is required"));
  LP_TRY(const JobAction action, parse_job_action(input.action));
  const std::int64_t now = state.clock->now_ms();
  ControlledJob job;
  {
    auto db = state.db->lock();
    // The lock is scoped to this block so it is released before the secure-store call;
    // load_job_record takes it again.
    LP_TRY(job, apply_action(*db, input.job_id, action, now, *state.clock));
  }
  // Also runs when a cancel is only requested on a running backup. It comes after the commit, so a
  // failed delete cannot undo the cancel.
  if (action == JobAction::kCancel && job.job_type == jv::kBackup) {
    forget_job_backup_passphrase(state.secure_store.get(), job.payload_json);
  }
  return load_job_record(state, input.job_id);
}

}  // namespace lumapost
