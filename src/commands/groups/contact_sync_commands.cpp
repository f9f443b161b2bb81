// Commands of contact sync with sibling apps.
// An unbuilt row answers "not implemented" until its module binds its command function with bind<>.
#include <string>

#include "commands/groups/command_groups.h"

namespace lumapost {
namespace {

constexpr CommandBinding kBindings[] = {
    unbuilt("contact_sync_status"),
    unbuilt<bool>("contact_sync_run"),
    unbuilt("contact_sync_poll"),
};

}  // namespace

std::span<const CommandBinding> contact_sync_command_bindings() { return kBindings; }

}  // namespace lumapost
