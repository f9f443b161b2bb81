// Commands of job queue and the manual integrity run.
#include "application/jobs/job_control.h"
#include "application/jobs/job_list.h"
#include "application/recovery/recovery.h"
#include "commands/common/command_groups.h"
#include "commands/common/state_access.h"
#include "commands/core/core_json.h"
#include "commands/jobs/jobs_json.h"

namespace lumapost {

// Named, not anonymous: the binding list names it beside the application's list_jobs.
namespace commands {

Result<JobPage> list_jobs(const CommandEnv& env, JobQuery query) {
  return with_state(env, [&](AppState& state) { return lumapost::list_jobs(state, query); });
}

}  // namespace commands

namespace {

Result<JobRecord> control_job(const CommandEnv& env, JobControlInput input) {
  return with_state(env, [&](AppState& state) { return control_job_record(state, input); });
}

Result<IntegrityRun> run_integrity_check(const CommandEnv& env) {
  return with_state(env, [](AppState& state) { return run_integrity_recovery(state, "manual", std::nullopt); });
}

}  // namespace

LP_COMMAND_BINDINGS(jobs_command_bindings,
                    bind<&commands::list_jobs>("list_jobs"),
                    bind<&control_job>("control_job"),
                    bind<&run_integrity_check>("run_integrity_check"))

}  // namespace lumapost
