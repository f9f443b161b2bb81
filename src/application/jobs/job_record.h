// What the user interface sees of the job queue: one job (`JobRecord`), the per-status counts
// (`JobSummary`), the list's query (`JobQuery`) and its page (`JobPage`), and the reads behind them.
//
// JSON forms (camelCase members, in this order; null members are written as null, never omitted):
//   JobRecord  {id, jobType, status, priority, progressCurrent, progressTotal, progressMessageKey,
//               scheduledAt, startedAt, completedAt, attemptCount, maxAttempts, pauseRequested,
//               cancelRequested, lastErrorCode, lastErrorDetailSafe, lastErrorRetryable,
//               checkpointSequence, createdAt, updatedAt}
//   JobSummary {active, pending, running, paused, failed, completed}   (cancelled counts nowhere)
//   JobQuery   {status: string|null, jobType: string|null, page: int64, pageSize: int64}
//   JobPage    {data: [JobRecord], total, page, pageSize, summary: JobSummary}
// Written by the job-queue result writers (commands/jobs/jobs_json.h).
//
// Thread-safety: plain values. The reads taking `AppState&` lock the database themselves; those
// taking a `db::Connection&` run under the caller's lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application/page.h"
#include "domain/app_error.h"

namespace lumapost {

struct AppState;
namespace db {
class Connection;
}

struct JobRecord {
  std::string id;
  std::string job_type;
  std::string status;
  std::int64_t priority = 0;
  std::int64_t progress_current = 0;
  std::int64_t progress_total = 0;
  std::optional<std::string> progress_message_key;
  std::optional<std::int64_t> scheduled_at;
  std::optional<std::int64_t> started_at;
  std::optional<std::int64_t> completed_at;
  std::int64_t attempt_count = 0;
  std::int64_t max_attempts = 0;
  bool pause_requested = false;
  bool cancel_requested = false;
  std::optional<std::string> last_error_code;
  std::optional<std::string> last_error_detail_safe;
  std::optional<bool> last_error_retryable;
  std::int64_t checkpoint_sequence = 0;  // highest job_checkpoints.sequence, 0 when none
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;

  bool operator==(const JobRecord&) const = default;
};

struct JobSummary {
  std::int64_t active = 0;  // pending + running + paused
  std::int64_t pending = 0;
  std::int64_t running = 0;
  std::int64_t paused = 0;
  std::int64_t failed = 0;
  std::int64_t completed = 0;

  bool operator==(const JobSummary&) const = default;
};

struct JobQuery {
  std::optional<std::string> status;    // null or "all": every status
  std::optional<std::string> job_type;  // trimmed; null or blank: every type
  std::int64_t page = 1;                // >= 1
  std::int64_t page_size = 25;          // 1 to 50
};

struct JobPage : Page<JobRecord> {
  JobSummary summary;
};

// The job `job_id` of the workspace "local" (id used exactly as given); NotFound when absent.
[[nodiscard]] Result<JobRecord> load_job_record(AppState& state, const std::string& job_id);

// The six counts over every job of the workspace "local".
[[nodiscard]] Result<JobSummary> read_job_summary(db::Connection& connection);

// For the tray and exit paths: the summary's active, pending, running, paused and failed counts
// (completed is filled too; callers ignore it). Locks the database itself.
[[nodiscard]] Result<JobSummary> read_job_status_counts(AppState& state);

// The status of a job, or nullopt when there is no such row.
[[nodiscard]] Result<std::optional<std::string>> read_job_status_by_id(db::Connection& connection,
                                                                       const std::string& job_id);

}  // namespace lumapost
