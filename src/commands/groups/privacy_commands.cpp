// Commands of app lock, privacy overview and retention.
// An unbuilt row answers "not implemented" until its module binds its command function with bind<>.
#include <string>

#include "commands/groups/command_groups.h"
#include "commands/records/privacy_records.h"
#include "commands/records/untabled_records.h"

namespace lumapost {
namespace {

constexpr CommandBinding kBindings[] = {
    unbuilt("get_security_status"),
    unbuilt<PinInput>("unlock_app"),
    unbuilt("lock_app"),
    unbuilt("touch_security_session"),
    unbuilt("get_privacy_overview"),
    unbuilt<StartRetentionInput>("start_retention"),
    unbuilt<ConfigureAppLockInput>("configure_app_lock"),
    unbuilt<PinInput>("disable_app_lock"),
};

}  // namespace

std::span<const CommandBinding> privacy_command_bindings() { return kBindings; }

}  // namespace lumapost
