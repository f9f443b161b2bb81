// Commands of start-up snapshot, main window and exit, preferences.
// An unbuilt row answers "not implemented" until its module binds its command function with bind<>.
#include <string>

#include "commands/groups/command_groups.h"
#include "commands/records/untabled_records.h"

namespace lumapost {
namespace {

constexpr CommandBinding kBindings[] = {
    unbuilt("bootstrap_app"),
    unbuilt("show_main_window"),
    unbuilt("hide_main_window"),
    unbuilt("get_background_status"),
    unbuilt("request_app_exit"),
    unbuilt("confirm_app_exit"),
    unbuilt<Preferences>("save_preferences"),
    unbuilt("database_health"),
};

}  // namespace

std::span<const CommandBinding> core_command_bindings() { return kBindings; }

}  // namespace lumapost
