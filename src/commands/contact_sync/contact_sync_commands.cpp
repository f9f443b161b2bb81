// Commands of contact sync with sibling apps.
// An unbuilt row answers "not implemented" until its module binds its command function with bind<>.
#include <string>

#include "commands/common/command_groups.h"
#include "commands/contact_sync/contact_sync_json.h"

namespace lumapost {

LP_COMMAND_BINDINGS(contact_sync_command_bindings,
                    unbuilt("contact_sync_status"),
                    unbuilt<bool>("contact_sync_run"),
                    unbuilt("contact_sync_poll"),
                    unbuilt<UpdateContactSyncInput>("contact_sync_update"))

}  // namespace lumapost
