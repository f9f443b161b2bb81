// Recording a handler's outcome for a claimed job, in one transaction under the lease.
//
// Decision: a cancel request gives Cancelled, else a pause request gives Paused, else the
// handler's outcome. A failure is retried (pending after job_retry_backoff_ms) when the handler
// marked it retryable and attempts are left; otherwise the job fails. Campaigns follow a cancelled
// or finally failed campaign job, import sessions a finally failed import job, and the export,
// backup and restore records every decision (job_mirror.h). After the commit a backup job that
// reached a terminal status forgets its stored passphrase, and campaign notices are delivered.
//
// Thread-safety: takes the database lock itself; called by the worker thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "application/background/job_claim.h"
#include "application/background/job_outcome.h"
#include "domain/app_error.h"

namespace lumapost {

class JobHandlerRegistry;

// Fails with Queue "the job is no longer running under this worker's lease" when the job was
// taken away; nothing is written then.
[[nodiscard]] Status finish_job_attempt(AppState& state, const JobHandlerRegistry& registry,
                                        std::string_view worker_id, const ClaimedJob& job, const JobOutcome& outcome,
                                        std::int64_t finish_time);

}  // namespace lumapost
