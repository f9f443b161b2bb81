#include "application/recovery/recovery_steps.h"

namespace lumapost {

const RecoverySteps& default_recovery_steps() {
  static const RecoverySteps kSteps = [] {
    const RecoverySteps::Step nothing = [](AppState&) -> Result<std::uint64_t> { return 0; };
    return RecoverySteps{nothing, nothing, nothing, nothing};
  }();
  return kSteps;
}

}  // namespace lumapost
