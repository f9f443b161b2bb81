// Commands of update check.
// An unbuilt row answers "not implemented" until its module binds its command function with bind<>.
#include <string>

#include "commands/groups/command_groups.h"
#include "commands/groups/note_commands.h"
#include "commands/records/contact_sync_records.h"
#include "commands/records/untabled_records.h"

namespace lumapost {
namespace {

constexpr CommandBinding kBindings[] = {
    unbuilt<bool>("check_for_updates"),
    unbuilt<UpdateContactSyncInput>("contact_sync_update"),
    unbuilt("get_update_status"),
    unbuilt<std::string>("ignore_update_version"),
    unbuilt("clear_ignored_update"),
    unbuilt("open_update_download"),
    bind<&update_note>("update_note"),
    unbuilt<UpdateTemplateMappingInput>("update_template_mapping"),
};

}  // namespace

std::span<const CommandBinding> update_command_bindings() { return kBindings; }

}  // namespace lumapost
