#include "application/recovery/recovery_steps.h"

#include "application/app_state.h"
#include "application/accounts/account_lifecycle.h"
#include "application/campaigns/control/campaign_control.h"
#include "application/jobs/job_recovery.h"

namespace lumapost {
namespace {

Result<std::uint64_t> as_count(Result<std::int64_t> changed) {
  if (!changed) return fail(std::move(changed).error());
  return static_cast<std::uint64_t>(*changed);
}

}  // namespace

const RecoverySteps& default_recovery_steps() {
  static const RecoverySteps kSteps = [] {
    const RecoverySteps::Step nothing = [](AppState&) -> Result<std::uint64_t> { return 0; };
    RecoverySteps steps{reset_interrupted_account_connections, campaigns::recover_interrupted_campaign_sends, nothing,
                        nothing};
    steps.recover_all_running_jobs = [](AppState& state) { return as_count(recover_all_running_jobs(state)); };
    // A manual run happens while the worker runs: only expired leases are taken, so a job whose
    // handler is still at work is never pulled from under it.
    steps.recover_interrupted_jobs = [](AppState& state) {
      return as_count(recover_orphaned_jobs(state, state.clock->now_ms(), {}));
    };
    return steps;
  }();
  return kSteps;
}

}  // namespace lumapost
