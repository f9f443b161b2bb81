// The job counts that the tray's status line, the background status and the exit request show:
// one query over the jobs of workspace 'local'.
//
// Thread-safety: takes and releases the database mutex itself; call without holding it.
#pragma once

#include <cstdint>

#include "domain/app_error.h"

namespace lumapost {

struct AppState;

// All never negative; 0 when no job matches.
struct JobStatusCounts {
  std::int64_t active = 0;   // pending, running or paused
  std::int64_t pending = 0;
  std::int64_t running = 0;
  std::int64_t paused = 0;
  std::int64_t failed = 0;
};

// Errors: the database kinds.
[[nodiscard]] Result<JobStatusCounts> read_job_status_counts(AppState& state);

// Whether the active count is above 0. Errors: those of read_job_status_counts.
[[nodiscard]] Result<bool> has_active_jobs(AppState& state);

}  // namespace lumapost
