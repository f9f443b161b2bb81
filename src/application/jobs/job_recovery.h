// Returning running jobs that nothing works on any more to a safe state, and closing attempts.
//
// A recovered job with attempts left goes back to pending (INTERRUPTED_RETRY) and runs again; one
// that used them all fails (INTERRUPTED_AMBIGUOUS), because repeating its last attempt could
// repeat an effect whose outcome is unknown. Its open attempts are closed as "interrupted".
//
// A recovered job whose pause was requested becomes "paused" instead of "pending" (request
// cleared): a pending job with a pause request is never claimed and cannot be resumed. A cancel
// request stays set on a pending job; the user's cancel then ends it at once.
//
// A job failed for good leaves its campaigns and import sessions failed; each campaign it failed
// gets the "campaign_failed" notice the worker records for a job it fails, shown after the
// commit. Export, backup and restore records follow the job's new status (job_mirror.h); a failed
// encrypted backup forgets its stored passphrase after the commit.
//
// Thread-safety: the functions taking AppState lock the database themselves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/app_error.h"

namespace lumapost {

struct AppState;
namespace db {
class Connection;
}

// Changes, in ascending id order and in one transaction, every running job (of any workspace)
// when `force` is set, otherwise those whose lease ended (`lease_until` <= now) or is unset.
// Returns how many jobs it changed; on failure nothing is changed.
[[nodiscard]] Result<std::int64_t> recover_interrupted_jobs(AppState& state, std::int64_t now, bool force);

// The start-up recovery: every running job, at the clock's current time.
[[nodiscard]] Result<std::int64_t> recover_all_running_jobs(AppState& state);

// The recovery a user can start while the worker runs: like recover_interrupted_jobs without
// force, but never a job leased by `live_worker_id` (its handler may still be working on it after
// its lease ran out; the worker's own tick recovers such a job once no handler runs). An empty id
// spares nothing.
[[nodiscard]] Result<std::int64_t> recover_orphaned_jobs(AppState& state, std::int64_t now,
                                                         std::string_view live_worker_id);

// Closes every open attempt (completed_at null) of the job: completed_at = now and the given
// outcome, code, detail and flag. No open attempt is not an error. Runs in the caller's
// transaction, under its lock.
[[nodiscard]] Status close_open_job_attempt(db::Connection& connection, const std::string& job_id, std::int64_t now,
                                            std::string_view outcome, std::optional<std::string_view> error_code,
                                            std::optional<std::string_view> detail_safe,
                                            std::optional<bool> retryable);

// The one statement that returns an interrupted running job to the queue (recovery with attempts
// left, and the worker's release at stop): "paused" when a pause was requested, else "pending"
// with scheduled_at = now; no lease; last_heartbeat_at and updated_at = now; the given last error
// with last_error_retryable 1. Attempts, progress and the cancel request stay.
[[nodiscard]] Status requeue_interrupted_job(db::Connection& connection, const std::string& job_id, std::int64_t now,
                                             std::string_view error_code, std::string_view detail_safe);

}  // namespace lumapost
