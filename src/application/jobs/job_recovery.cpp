/*
 * Puts running jobs that no live worker is tending into a safe state within one transaction.
 * select_candidates reads the matching rows, then recover_one either requeues each job that has
 * attempts left or fails it for good. Failing a campaign_send job collects campaign_failed
 * notices, which are shown only after the commit and with the lock released. After the commit,
 * backup jobs failed for good also have their stored passphrase forgotten, using the payload read
 * at selection.
 */
#include "application/jobs/job_recovery.h"

#include <vector>

#include "application/app_state.h"
#include "application/jobs/backup_passphrase.h"
#include "application/jobs/job_mirror.h"
#include "application/jobs/job_vocabulary.h"
#include "application/notifications/campaign_notifications.h"
#include "infrastructure/database/row_writes.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost {
namespace {

namespace jv = job_vocabulary;

// Used while attempts remain; the matching detail goes to the *_detail_safe columns of both the
// job and its attempt.
constexpr char kRetryCode[] = "INTERRUPTED_RETRY";
constexpr char kRetryDetail[] = "The interrupted job was recovered and will resume from its checkpoint.";
constexpr char kAmbiguousCode[] = "INTERRUPTED_AMBIGUOUS";
constexpr char kAmbiguousDetail[] = "The interrupted operation was not retried because its outcome may be ambiguous.";

// ?1 force, ?2 now, ?3 the live worker id to spare, or null.
constexpr char kSelectSql[] =
    "SELECT id, job_type, attempt_count, max_attempts, payload_json FROM jobs WHERE status = 'running' "
    "AND (?1 = 1 OR lease_until IS NULL OR lease_until <= ?2) "
    "AND (?3 IS NULL OR lease_owner IS NULL OR lease_owner <> ?3) ORDER BY id";

// The CASE reads pause_requested before the same statement clears it, since SQLite evaluates every
// SET expression against the old row: a job with pause_requested 1 ends paused with the flag back
// at 0.
constexpr char kRequeueSql[] =
    "UPDATE jobs SET status = CASE WHEN pause_requested = 1 THEN 'paused' ELSE 'pending' END, "
    "pause_requested = 0, scheduled_at = ?1, completed_at = NULL, lease_owner = NULL, lease_until = NULL, "
    "last_heartbeat_at = ?1, last_error_code = ?2, last_error_detail_safe = ?3, last_error_retryable = 1, "
    "updated_at = ?1 WHERE id = ?4";

constexpr char kFailSql[] =
    "UPDATE jobs SET status = 'failed', completed_at = ?1, lease_owner = NULL, lease_until = NULL, "
    "last_heartbeat_at = ?1, last_error_code = ?2, last_error_detail_safe = ?3, last_error_retryable = 0, "
    "updated_at = ?1 WHERE id = ?4";

// The campaigns a job failed for good has just failed with it (a cancelled one stays cancelled).
constexpr char kFailedCampaignsSql[] = "SELECT id FROM campaigns WHERE job_id = ? AND status = 'failed' ORDER BY id";

// Only attempts with completed_at NULL change, so attempts already closed keep their outcome.
constexpr char kCloseAttemptsSql[] =
    "UPDATE job_attempts SET completed_at = ?1, outcome = ?2, error_code = ?3, outcome_detail_safe = ?4, "
    "retryable = ?5 WHERE job_id = ?6 AND completed_at IS NULL";

// payload_json is kept for the backup passphrase step that runs after the commit.
struct Candidate {
  std::string id;
  std::string job_type;
  std::int64_t attempt_count;
  std::int64_t max_attempts;
  std::string payload_json;
};

Result<std::vector<Candidate>> select_candidates(db::Connection& connection, std::int64_t now, bool force,
                                                 std::optional<std::string_view> spared_worker) {
  LP_TRY(auto select, connection.prepare(kSelectSql));
  // A null ?3 makes the spare test true for every row. Otherwise lease_owner IS NULL is needed
  // because NULL <> ?3 is never true in SQL, which would skip unowned jobs.
  select.bind(1, force).bind(2, now).bind(3, spared_worker);
  std::vector<Candidate> candidates;
  while (true) {
    LP_TRY(bool has_row, select.step());
    if (!has_row) break;
    candidates.push_back({select.column_text(0), select.column_text(1), select.column_int64(2),
                          select.column_int64(3), select.column_text(4)});
  }
  return candidates;
}

// The user learns of a campaign that recovery failed as of one the worker failed: the same
// "campaign_failed" notice, recorded in this transaction.
Status record_failed_campaign_notices(db::Connection& connection, const Clock& clock, const std::string& job_id,
                                      std::int64_t now, std::vector<AppNotification>& notices) {
  std::vector<std::string> campaign_ids;
  {
    // Scoped so this statement is released before record_campaign_notification runs its own
    // statements on the connection.
    LP_TRY(auto select, connection.prepare(kFailedCampaignsSql));
    select.bind(1, job_id);
    while (true) {
      LP_TRY(bool has_row, select.step());
      if (!has_row) break;
      campaign_ids.push_back(select.column_text(0));
    }
  }
  for (const auto& campaign_id : campaign_ids) {
    LP_TRY(auto notice,
           record_campaign_notification(connection, clock, campaign_id, kNotificationCampaignFailed, 0, 0, now));
    // The optional is empty when the campaign is missing or archived, or when this run already has
    // the notice.
    if (notice) notices.push_back(std::move(*notice));
  }
  return {};
}

Status fail_interrupted_job(db::Connection& connection, const Clock& clock, const Candidate& job, std::int64_t now,
                            std::vector<AppNotification>& notices) {
  // The job row comes first, then its open attempts, then the served records; the notice query
  // runs last so it sees the campaign statuses these steps left.
  LP_TRY_STATUS(db::run_bound(connection, kFailSql, now, kAmbiguousCode, kAmbiguousDetail, job.id));
  LP_TRY_STATUS(close_open_job_attempt(connection, job.id, now, jv::kOutcomeInterrupted, kAmbiguousCode,
                                       kAmbiguousDetail, false));
  LP_TRY_STATUS(mirror_final_failure_into_served_records(connection, job.id, job.job_type, now));
  if (job.job_type != jv::kCampaignSend) return {};
  return record_failed_campaign_notices(connection, clock, job.id, now, notices);
}

Status recover_one(db::Connection& connection, const Clock& clock, const Candidate& job, std::int64_t now,
                   std::vector<AppNotification>& notices) {
  // Example: attempt_count 2 of max_attempts 3 is requeued; 3 of 3 fails.
  if (job.attempt_count < job.max_attempts) {
    LP_TRY_STATUS(requeue_interrupted_job(connection, job.id, now, kRetryCode, kRetryDetail));
    LP_TRY_STATUS(
        close_open_job_attempt(connection, job.id, now, jv::kOutcomeInterrupted, kRetryCode, kRetryDetail, true));
  } else {
    LP_TRY_STATUS(fail_interrupted_job(connection, clock, job, now, notices));
  }
  // Runs in both branches, so portability records follow the new pending, paused or failed status.
  return mirror_job_status_into_portability_record(connection, job.id, job.job_type);
}

Result<std::int64_t> recover(AppState& state, std::int64_t now, bool force,
                             std::optional<std::string_view> spared_worker) {
  std::vector<Candidate> candidates;
  std::vector<AppNotification> notices;
  {
    // The lock and transaction live only in this block; any error returns before the commit, so
    // either every candidate changes or none does.
    auto db = state.db->lock();
    LP_TRY(auto tx, db::Transaction::begin(*db));
    LP_TRY(candidates, select_candidates(*db, now, force, spared_worker));
    for (const auto& job : candidates) LP_TRY_STATUS(recover_one(*db, *state.clock, job, now, notices));
    LP_TRY_STATUS(tx.commit());
  }
  // Outside the block because delivery takes the database lock itself to read preferences.
  deliver_campaign_notifications(state, notices);
  for (const auto& job : candidates) {
    // Same test as recover_one's fail branch, so only backups failed for good lose their
    // passphrase, and only once that failure is committed.
    if (job.job_type == jv::kBackup && job.attempt_count >= job.max_attempts) {
      forget_job_backup_passphrase(state.secure_store.get(), job.payload_json);
    }
  }
  return static_cast<std::int64_t>(candidates.size());
}

}  // namespace

Result<std::int64_t> recover_interrupted_jobs(AppState& state, std::int64_t now, bool force) {
  return recover(state, now, force, std::nullopt);
}

Result<std::int64_t> recover_all_running_jobs(AppState& state) {
  return recover_interrupted_jobs(state, state.clock->now_ms(), /*force=*/true);
}

Result<std::int64_t> recover_orphaned_jobs(AppState& state, std::int64_t now, std::string_view live_worker_id) {
  return recover(state, now, false,
                 live_worker_id.empty() ? std::nullopt : std::optional<std::string_view>(live_worker_id));
}

Status close_open_job_attempt(db::Connection& connection, const std::string& job_id, std::int64_t now,
                              std::string_view outcome, std::optional<std::string_view> error_code,
                              std::optional<std::string_view> detail_safe, std::optional<bool> retryable) {
  return db::run_bound(connection, kCloseAttemptsSql, now, outcome, error_code, detail_safe, retryable, job_id);
}

Status requeue_interrupted_job(db::Connection& connection, const std::string& job_id, std::int64_t now,
                               std::string_view error_code, std::string_view detail_safe) {
  return db::run_bound(connection, kRequeueSql, now, error_code, detail_safe, job_id);
}

}  // namespace lumapost
