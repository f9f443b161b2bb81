/*
 * Settles a claimed job once its handler returns, all within one transaction that first confirms
 * the job is still running under this worker's lease. decide combines the pause and cancel flags
 * read there with the handler's outcome into one Decision. write_job_and_attempt applies it to the
 * jobs row and closes the open attempt. follow_up_served_records then updates the dependent
 * records and may yield a campaign notice. Passphrase cleanup and notice delivery wait until the
 * lock has been released.
 */
#include "application/background/job_finish.h"

#include <optional>

#include "application/app_state.h"
#include "application/background/job_handler_registry.h"
#include "application/background/retry_backoff.h"
#include "application/jobs/backup_passphrase.h"
#include "application/jobs/job_mirror.h"
#include "application/jobs/job_recovery.h"
#include "application/jobs/job_vocabulary.h"
#include "infrastructure/database/row_writes.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost {
namespace {

namespace jv = job_vocabulary;
using Kind = JobOutcome::Kind;

// No row here means the lease was lost: the job is no longer running, or another worker now owns
// it.
constexpr char kLeaseFlagsSql[] =
    "SELECT pause_requested, cancel_requested FROM jobs WHERE id = ? AND status = 'running' AND lease_owner = ?";

// Raises progress_current to at least progress_total, so a completed job reads as fully done, and
// clears every lease, error and request field.
constexpr char kCompletedSql[] =
    "UPDATE jobs SET status = 'completed', progress_current = max(progress_current, progress_total), "
    "completed_at = ?1, last_heartbeat_at = ?1, updated_at = ?1, lease_owner = NULL, lease_until = NULL, "
    "last_error_code = NULL, last_error_detail_safe = NULL, last_error_retryable = NULL, pause_requested = 0, "
    "cancel_requested = 0 WHERE id = ?2";
// Puts the job back to pending at ?3 with a fresh attempt budget: with attempt_count 4,
// max_attempts becomes 9. progress_total is recounted from the recipients of the campaigns linked
// to this job.
constexpr char kRescheduledSql[] =
    "UPDATE jobs SET status = 'pending', progress_current = 0, progress_total = (SELECT count(*) FROM "
    "campaign_recipients r JOIN campaigns c ON c.id = r.campaign_id WHERE c.job_id = ?2), scheduled_at = ?3, "
    "started_at = NULL, completed_at = NULL, max_attempts = attempt_count + 5, lease_owner = NULL, "
    "lease_until = NULL, pause_requested = 0, cancel_requested = 0, last_error_code = NULL, "
    "last_error_detail_safe = NULL, last_error_retryable = NULL, last_heartbeat_at = ?1, updated_at = ?1 "
    "WHERE id = ?2";
// Only pause_requested is cleared; decide has already sent any cancel request to the cancelled
// branch.
constexpr char kPausedSql[] =
    "UPDATE jobs SET status = 'paused', lease_owner = NULL, lease_until = NULL, pause_requested = 0, "
    "last_heartbeat_at = ?1, updated_at = ?1 WHERE id = ?2";
constexpr char kCancelledSql[] =
    "UPDATE jobs SET status = 'cancelled', completed_at = ?1, last_heartbeat_at = ?1, updated_at = ?1, "
    "lease_owner = NULL, lease_until = NULL, pause_requested = 0, cancel_requested = 0 WHERE id = ?2";
// ?3 1 for a scheduled retry, 0 for a final failure; ?4 the retry time.
constexpr char kFailedSql[] =
    "UPDATE jobs SET status = CASE WHEN ?3 = 1 THEN 'pending' ELSE 'failed' END, "
    "scheduled_at = CASE WHEN ?3 = 1 THEN ?4 ELSE scheduled_at END, "
    "completed_at = CASE WHEN ?3 = 1 THEN NULL ELSE ?1 END, lease_owner = NULL, lease_until = NULL, "
    "pause_requested = 0, cancel_requested = 0, last_error_code = ?5, last_error_detail_safe = ?6, "
    "last_error_retryable = ?3, last_heartbeat_at = ?1, updated_at = ?1 WHERE id = ?2";

constexpr char kFailedCampaignSql[] = "SELECT id FROM campaigns WHERE job_id = ? AND status = 'failed' LIMIT 1";

// The final verdict; retry separates a scheduled retry from a final failure.
struct Decision {
  Kind kind;
  bool retry = false;  // kFailed only
};

// Cancel outranks pause, and both outrank the handler's own result. Example: a retryable failure
// on attempt 3 of max_attempts 3 gives retry false, so the failure is final.
Decision decide(bool pause_requested, bool cancel_requested, const ClaimedJob& job, const JobOutcome& outcome) {
  if (cancel_requested) return {Kind::kCancelled};
  if (pause_requested) return {Kind::kPaused};
  if (outcome.kind != Kind::kFailed) return {outcome.kind};
  return {Kind::kFailed, outcome.failure.retryable && job.attempt_number < job.max_attempts};
}

// Each branch writes the jobs row first and then closes the attempt with the matching outcome; a
// reschedule closes it as completed.
Status write_job_and_attempt(db::Connection& connection, const ClaimedJob& job, const Decision& decision,
                             const JobOutcome& outcome, std::int64_t now) {
  switch (decision.kind) {
    case Kind::kCompleted:
      LP_TRY_STATUS(db::run_bound(connection, kCompletedSql, now, job.id));
      return close_open_job_attempt(connection, job.id, now, jv::kOutcomeCompleted, {}, {}, {});
    case Kind::kRescheduled: {
      LP_TRY_STATUS(db::run_bound(connection, kRescheduledSql, now, job.id, outcome.next_run_at));
      return close_open_job_attempt(connection, job.id, now, jv::kOutcomeCompleted, {}, {}, {});
    }
    case Kind::kPaused:
      LP_TRY_STATUS(db::run_bound(connection, kPausedSql, now, job.id));
      return close_open_job_attempt(connection, job.id, now, jv::kOutcomePaused, {}, {}, {});
    case Kind::kCancelled:
      LP_TRY_STATUS(db::run_bound(connection, kCancelledSql, now, job.id));
      return close_open_job_attempt(connection, job.id, now, jv::kOutcomeCancelled, {}, {}, {});
    case Kind::kFailed: {
      const auto& failure = outcome.failure;
      // The retry time is computed even for a final failure; the SQL keeps scheduled_at unchanged
      // in that case because ?3 is 0.
      LP_TRY_STATUS(db::run_bound(connection, kFailedSql, now, job.id, decision.retry,
                                  now + job_retry_backoff_ms(job.id, job.attempt_number), failure.code,
                                  failure.detail));
      return close_open_job_attempt(connection, job.id, now,
                                    decision.retry ? jv::kOutcomeRetryScheduled : jv::kOutcomeFailed, failure.code,
                                    failure.detail, decision.retry);
    }
  }
  return {};
}

// Returns the campaign notice when one was newly recorded.
Result<std::optional<AppNotification>> follow_up_served_records(db::Connection& connection, const JobHandlerRegistry& registry,
                                      const ClaimedJob& job, const Decision& decision, std::int64_t now) {
  std::optional<AppNotification> notice;
  // Of all cancellations, only a cancelled campaign send is copied into its campaigns here.
  if (decision.kind == Kind::kCancelled && job.job_type == jv::kCampaignSend) {
    LP_TRY_STATUS(mirror_status_into_campaigns(connection, job.id, jv::kCancelled, now));
  }
  if (decision.kind == Kind::kFailed && !decision.retry) {
    LP_TRY_STATUS(mirror_final_failure_into_served_records(connection, job.id, job.job_type, now));
    // When the hook is unset, no notice is recorded and notice stays empty.
    if (job.job_type == jv::kCampaignSend && registry.hooks.record_campaign_failed_notification) {
      LP_TRY(auto select, connection.prepare(kFailedCampaignSql));
      select.bind(1, job.id);
      LP_TRY(bool found, select.step());
      if (found) {
        LP_TRY(notice, registry.hooks.record_campaign_failed_notification(connection, select.column_text(0), now));
      }
    }
  }
  // Runs for every decision and every job type.
  LP_TRY_STATUS(mirror_job_status_into_portability_record(connection, job.id, job.job_type));
  return notice;
}

// Paused, rescheduled and retry-scheduled jobs will run again, so they are not terminal.
bool is_terminal(const Decision& decision) {
  return decision.kind == Kind::kCompleted || decision.kind == Kind::kCancelled ||
         (decision.kind == Kind::kFailed && !decision.retry);
}

}  // namespace

Status finish_job_attempt(AppState& state, const JobHandlerRegistry& registry, std::string_view worker_id,
                          const ClaimedJob& job, const JobOutcome& outcome, std::int64_t finish_time) {
  // A placeholder; decide overwrites it before any use.
  Decision decision{Kind::kCompleted};
  std::optional<AppNotification> notice;
  {
    auto db = state.db->lock();
    LP_TRY(auto tx, db::Transaction::begin(*db));
    LP_TRY(auto flags, db->prepare(kLeaseFlagsSql));
    flags.bind(1, job.id).bind(2, worker_id);
    LP_TRY(bool leased, flags.step());
    // Returns before any write, so a worker that lost its lease cannot overwrite another worker's
    // result.
    if (!leased) return fail(AppError::queue("the job is no longer running under this worker's lease"));
    decision = decide(flags.column_int64(0) != 0, flags.column_int64(1) != 0, job, outcome);
    LP_TRY_STATUS(write_job_and_attempt(*db, job, decision, outcome, finish_time));
    LP_TRY(notice, follow_up_served_records(*db, registry, job, decision, finish_time));
    LP_TRY_STATUS(tx.commit());
  }
  // Runs after the lock scope has closed, and only for a terminal decision, so a backup that will
  // retry keeps its passphrase.
  if (job.job_type == jv::kBackup && is_terminal(decision)) {
    forget_job_backup_passphrase(state.secure_store.get(), job.payload_json);
  }
  if (notice && registry.hooks.deliver_campaign_notifications) {
    // Wraps the single notice in a one-element span for the delivery hook.
    registry.hooks.deliver_campaign_notifications(state, std::span(&*notice, 1));
  }
  return {};
}

}  // namespace lumapost
