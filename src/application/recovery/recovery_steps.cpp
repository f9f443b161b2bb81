#include "application/recovery/recovery_steps.h"

#include "application/accounts/account_lifecycle.h"

namespace lumapost {

const RecoverySteps& default_recovery_steps() {
  static const RecoverySteps kSteps = [] {
    const RecoverySteps::Step nothing = [](AppState&) -> Result<std::uint64_t> { return 0; };
    return RecoverySteps{reset_interrupted_account_connections, nothing, nothing, nothing};
  }();
  return kSteps;
}

}  // namespace lumapost
