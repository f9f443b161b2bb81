// Commands of app lock, privacy overview and retention.
// An unbuilt row answers "not implemented" until its module binds its command function with bind<>.
#include <string>

#include "commands/groups/command_groups.h"
#include "commands/records/privacy_records.h"
#include "commands/records/untabled_records.h"
#include "commands/results/privacy_results.h"

namespace lumapost {
namespace {

CommandResult<SecurityStatus> get_security_status(const CommandEnv& env) { return load_security_status(*env.state); }

CommandResult<SecurityStatus> lock_app(const CommandEnv& env) { return to_command_result(lock_app_now(*env.state)); }

CommandResult<SecurityStatus> touch_security_session(const CommandEnv& env) {
  return to_command_result(touch_app_lock_session(*env.state));
}

constexpr CommandBinding kBindings[] = {
    bind<&get_security_status>("get_security_status"),
    unbuilt<PinInput>("unlock_app"),
    bind<&lock_app>("lock_app"),
    bind<&touch_security_session>("touch_security_session"),
    unbuilt("get_privacy_overview"),
    unbuilt<StartRetentionInput>("start_retention"),
    unbuilt<ConfigureAppLockInput>("configure_app_lock"),
    unbuilt<PinInput>("disable_app_lock"),
};

}  // namespace

std::span<const CommandBinding> privacy_command_bindings() { return kBindings; }

}  // namespace lumapost
