// The job counts that the tray's status line, the background status and the exit request show.
// They are the job list's summary, read by the queue's one count query.
//
// Thread-safety: takes and releases the database mutex itself; call without holding it.
#pragma once

#include "application/jobs/job_record.h"
#include "domain/app_error.h"

namespace lumapost {

struct AppState;

using JobStatusCounts = JobSummary;

// Whether any job is pending, running or paused. Errors: the database kinds.
[[nodiscard]] Result<bool> has_active_jobs(AppState& state);

}  // namespace lumapost
