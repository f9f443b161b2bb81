// Commands of messaging accounts and sending health.
// An unbuilt row answers "not implemented" until its module binds its command function with bind<>.
#include <string>

#include "commands/groups/command_groups.h"
#include "commands/records/untabled_records.h"

namespace lumapost {
namespace {

constexpr CommandBinding kBindings[] = {
    unbuilt("list_messaging_accounts"),
    unbuilt<CreateMetaCloudAccountInput>("create_meta_cloud_account"),
    unbuilt<CreateMessagingAccountInput>("create_messaging_account"),
    unbuilt<AccountActionInput>("connect_messaging_account"),
    unbuilt<AccountActionInput>("reconnect_messaging_account"),
    unbuilt<AccountActionInput>("disconnect_messaging_account"),
    unbuilt<RemoveMessagingAccountInput>("remove_messaging_account"),
    unbuilt<AccountActionInput>("messaging_account_diagnostics"),
    unbuilt("list_account_sending_health"),
    unbuilt<SaveAccountContextInput>("save_account_context"),
};

}  // namespace

std::span<const CommandBinding> account_command_bindings() { return kBindings; }

}  // namespace lumapost
