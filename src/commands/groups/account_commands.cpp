// Commands of messaging accounts and sending health: each calls its one account operation and
// adds nothing (validation, limits, transactions and locking are the operations').
#include <vector>

#include "application/accounts/account_commands.h"
#include "commands/groups/command_groups.h"
#include "commands/groups/state_access.h"
#include "commands/records/account_records.h"
#include "commands/results/account_results.h"

namespace lumapost {
namespace commands {

// Each command hands with_state a lambda that receives the AppState and returns the operation's
// result. This lambda captures nothing because the listing takes no input.
CommandResult<std::vector<MessagingAccount>> list_messaging_accounts(const CommandEnv& env) {
  return with_state(env, [](AppState& state) { return lumapost::list_messaging_accounts(state); });
}

// `input` is captured by reference and forwarded unchanged to the account operation of the same
// name.
CommandResult<MessagingAccount> create_meta_cloud_account(const CommandEnv& env,
                                                          const CreateMetaCloudAccountInput& input) {
  return with_state(env, [&](AppState& state) { return lumapost::create_meta_cloud_account(state, input); });
}

CommandResult<MessagingAccount> create_messaging_account(const CommandEnv& env,
                                                         const CreateMessagingAccountInput& input) {
  return with_state(env, [&](AppState& state) { return lumapost::create_messaging_account(state, input); });
}

// Connect, reconnect, disconnect and diagnostics all take the same AccountActionInput; only the
// operation called differs.
CommandResult<MessagingAccount> connect_messaging_account(const CommandEnv& env, const AccountActionInput& input) {
  return with_state(env, [&](AppState& state) { return lumapost::connect_messaging_account(state, input); });
}

CommandResult<MessagingAccount> reconnect_messaging_account(const CommandEnv& env, const AccountActionInput& input) {
  return with_state(env, [&](AppState& state) { return lumapost::reconnect_messaging_account(state, input); });
}

CommandResult<MessagingAccount> disconnect_messaging_account(const CommandEnv& env, const AccountActionInput& input) {
  return with_state(env, [&](AppState& state) { return lumapost::disconnect_messaging_account(state, input); });
}

// The operation yields only a status. On success, JsonNull gives the reply a null body. The
// explicit Result<JsonNull> return type gives both exits of the lambda a single type.
CommandResult<JsonNull> remove_messaging_account(const CommandEnv& env, const RemoveMessagingAccountInput& input) {
  return with_state(env, [&](AppState& state) -> Result<JsonNull> {
    LP_TRY_STATUS(lumapost::remove_messaging_account(state, input));
    return JsonNull{};
  });
}

CommandResult<AccountDiagnostics> messaging_account_diagnostics(const CommandEnv& env,
                                                                const AccountActionInput& input) {
  return with_state(env, [&](AppState& state) { return lumapost::messaging_account_diagnostics(state, input); });
}

CommandResult<std::vector<SendingHealthAssessment>> list_account_sending_health(const CommandEnv& env) {
  return with_state(env, [](AppState& state) { return lumapost::list_account_sending_health(state); });
}

// Returns the saved AccountContext produced by the operation, not the input.
CommandResult<AccountContext> save_account_context(const CommandEnv& env, const SaveAccountContextInput& input) {
  return with_state(env, [&](AppState& state) { return lumapost::save_account_context(state, input); });
}

}  // namespace commands

namespace {

// Each entry ties an external command name to its function through bind. Dispatch sees the
// commands in this order.
constexpr CommandBinding kBindings[] = {
    bind<&commands::list_messaging_accounts>("list_messaging_accounts"),
    bind<&commands::create_meta_cloud_account>("create_meta_cloud_account"),
    bind<&commands::create_messaging_account>("create_messaging_account"),
    bind<&commands::connect_messaging_account>("connect_messaging_account"),
    bind<&commands::reconnect_messaging_account>("reconnect_messaging_account"),
    bind<&commands::disconnect_messaging_account>("disconnect_messaging_account"),
    bind<&commands::remove_messaging_account>("remove_messaging_account"),
    bind<&commands::messaging_account_diagnostics>("messaging_account_diagnostics"),
    bind<&commands::list_account_sending_health>("list_account_sending_health"),
    bind<&commands::save_account_context>("save_account_context"),
};

}  // namespace

// The span views a namespace-scope array that lives for the whole program, so callers may keep it.
std::span<const CommandBinding> account_command_bindings() { return kBindings; }

}  // namespace lumapost
