// Commands of app lock, privacy overview and retention.
// An unbuilt row answers "not implemented" until its module binds its command function with bind<>.
#include <string>

#include "commands/common/command_groups.h"
#include "commands/privacy/privacy_json.h"
#include "commands/common/untabled_records.h"
#include "commands/privacy/privacy_json.h"

namespace lumapost {
namespace {

Result<SecurityStatus> get_security_status(const CommandEnv& env) { return load_security_status(*env.state); }

Result<SecurityStatus> lock_app(const CommandEnv& env) { return lock_app_now(*env.state); }

Result<SecurityStatus> touch_security_session(const CommandEnv& env) { return touch_app_lock_session(*env.state); }

}  // namespace

LP_COMMAND_BINDINGS(privacy_command_bindings,
                    bind<&get_security_status>("get_security_status"),
                    unbuilt<PinInput>("unlock_app"),
                    bind<&lock_app>("lock_app"),
                    bind<&touch_security_session>("touch_security_session"),
                    unbuilt("get_privacy_overview"),
                    unbuilt<StartRetentionInput>("start_retention"),
                    unbuilt<ConfigureAppLockInput>("configure_app_lock"),
                    unbuilt<PinInput>("disable_app_lock"))

}  // namespace lumapost
