/*
 * Runs one turn of the worker: the id check, the maintenance steps, then at most one job claimed,
 * run and finished. The clock is read once for the maintenance and the claim, and again after the
 * handler returns, so the finish step gets the time after the handler ran.
 */
#include "application/background/worker_tick.h"

#include "application/app_state.h"
#include "application/background/job_claim.h"
#include "application/background/job_finish.h"
#include "application/background/job_handler_registry.h"
#include "application/jobs/job_recovery.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost {
namespace {

// Ids longer than 100 bytes, or blank, fail validation before any database step; for example, a
// 101-byte id is refused.
constexpr std::size_t kMaxWorkerIdBytes = 100;

bool is_valid_worker_id(std::string_view id) {
  return id.size() <= kMaxWorkerIdBytes && !is_ascii_blank(id);
}

// An unset hook counts as success, so a registry without that hook still ticks.
Status run_hook(const std::function<Status(AppState&, std::int64_t)>& hook, AppState& state, std::int64_t now) {
  if (!hook) return {};
  return hook(state, now);
}

}  // namespace

Result<TickResult> run_worker_tick(AppState& state, const JobHandlerRegistry& registry, std::string_view worker_id) {
  const std::int64_t now = state.clock->now_ms();
  if (!is_valid_worker_id(worker_id)) return fail(AppError::validation("invalid queue worker id"));
  LP_TRY_STATUS(recover_interrupted_jobs(state, now, /*force=*/false));
  LP_TRY_STATUS(run_hook(registry.hooks.queue_due_backup_schedules, state, now));
  LP_TRY_STATUS(run_hook(registry.hooks.run_due_occasions, state, now));
  ignore_error(run_hook(registry.hooks.scan_scheduled_campaign_reminders, state, now),
               "a missed reminder is raised again by a later tick");
  LP_TRY(auto claimed, claim_next_job(state, worker_id, now));
  if (!claimed) return TickResult::kIdle;
  const JobOutcome outcome = registry.run(state, {claimed->id, claimed->job_type, claimed->payload_json});
  LP_TRY_STATUS(finish_job_attempt(state, registry, worker_id, *claimed, outcome, state.clock->now_ms()));
  return TickResult::kJobRan;
}

}  // namespace lumapost
