// Commands of update check.
// An unbuilt row answers "not implemented" until its module binds its command function with bind<>.
#include <string>

#include "commands/common/command_groups.h"

namespace lumapost {

LP_COMMAND_BINDINGS(update_command_bindings,
                    unbuilt<bool>("check_for_updates"),
                    unbuilt("get_update_status"),
                    unbuilt<std::string>("ignore_update_version"),
                    unbuilt("clear_ignored_update"),
                    unbuilt("open_update_download"))

}  // namespace lumapost
