// Commands of job queue and the manual integrity run.
#include "application/jobs/job_control.h"
#include "application/jobs/job_list.h"
#include "application/recovery/recovery.h"
#include "commands/groups/command_groups.h"
#include "commands/groups/state_access.h"
#include "commands/records/job_records.h"
#include "commands/results/core_results.h"
#include "commands/results/job_results.h"

namespace lumapost {
namespace commands {

// with_state answers "database is not open" when the state or its database is missing, instead of
// dereferencing a null pointer.
CommandResult<JobPage> list_jobs(const CommandEnv& env, JobQuery query) {
  return with_state(env, [&](AppState& state) { return lumapost::list_jobs(state, query); });
}

CommandResult<JobRecord> control_job(const CommandEnv& env, JobControlInput input) {
  return with_state(env, [&](AppState& state) { return lumapost::control_job(state, input); });
}

// The run is labelled "manual" and given std::nullopt as its last argument. Like the two commands
// above, it gets no input record beyond the environment.
CommandResult<IntegrityRun> run_integrity_check(const CommandEnv& env) {
  return with_state(env, [](AppState& state) { return run_integrity_recovery(state, "manual", std::nullopt); });
}

}  // namespace commands

namespace {

// The three names here are the command names callers use for the functions above.
constexpr CommandBinding kBindings[] = {
    bind<&commands::list_jobs>("list_jobs"),
    bind<&commands::control_job>("control_job"),
    bind<&commands::run_integrity_check>("run_integrity_check"),
};

}  // namespace

std::span<const CommandBinding> jobs_command_bindings() { return kBindings; }

}  // namespace lumapost
