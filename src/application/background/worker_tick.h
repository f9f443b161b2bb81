// One turn of the worker's loop, in this order: recover expired leases, queue due backup
// schedules, run due occasions, raise campaign reminders (errors ignored), claim one job, run its
// handler without any lock, record the outcome. Each step takes and releases the database lock
// itself, so commands run between the steps and while the handler runs.
//
// Thread-safety: called by the worker thread only (tests call it directly).
#pragma once

#include <string_view>

#include "domain/app_error.h"

namespace lumapost {

struct AppState;
class JobHandlerRegistry;

enum class TickResult { kJobRan, kIdle };

// Validation "invalid queue worker id" for an id that is blank or longer than 100 bytes. A handler
// failure is recorded as the job's outcome and never fails the tick.
[[nodiscard]] Result<TickResult> run_worker_tick(AppState& state, const JobHandlerRegistry& registry,
                                                 std::string_view worker_id);

}  // namespace lumapost
