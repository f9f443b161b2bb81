// The job list behind the `list_jobs` command.
//
// Thread-safety: takes the database lock itself for its three reads; safe from any thread.
#pragma once

#include "application/jobs/job_record.h"

namespace lumapost {

// Validates, in this order (each a Validation error with this detail; the database is not touched):
//   page < 1 or pageSize outside 1..50         -> "invalid job page bounds"
//   status not null and not one of all, pending, running, paused, failed, completed, cancelled
//   (exact, case-sensitive, untrimmed)          -> "invalid job status filter"
//   jobType longer than 80 bytes before trimming -> "job type filter is too long"
// then counts the matches, reads the page (running, pending, paused, failed, others; then priority
// descending, updated_at descending, id ascending) and the unfiltered summary under one lock.
// A page past the end answers empty `data` with the right total and summary.
[[nodiscard]] Result<JobPage> list_job_records(AppState& state, const JobQuery& query);

// The command's name for the same operation.
[[nodiscard]] inline Result<JobPage> list_jobs(AppState& state, const JobQuery& query) {
  return list_job_records(state, query);
}

}  // namespace lumapost
