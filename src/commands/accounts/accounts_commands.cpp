// Commands of messaging accounts and sending health: each calls its one account operation and
// adds nothing (validation, limits, transactions and locking are the operations').
#include <vector>

#include "application/account_context/account_context.h"
#include "application/accounts/account_lifecycle.h"
#include "application/accounts/account_registry.h"
#include "application/sending_health/sending_health.h"
#include "commands/accounts/accounts_json.h"
#include "commands/common/command_groups.h"
#include "commands/common/state_access.h"

namespace lumapost {
namespace {

// Takes no argument, so its binding only checks that the body is a JSON object. The lambda
// captures nothing and returns the operation's result unchanged.
Result<std::vector<MessagingAccount>> list_messaging_accounts(const CommandEnv& env) {
  return with_state(env, [](AppState& state) { return query_messaging_accounts(state); });
}

// The access token in this record is flagged secret in its field table, so a decoding fault for
// this command never repeats it. The whole record goes to the operation as decoded.
Result<MessagingAccount> create_meta_cloud_account(const CommandEnv& env, const CreateMetaCloudAccountInput& input) {
  return with_state(env, [&](AppState& state) { return register_meta_cloud_account(state, input); });
}

Result<MessagingAccount> create_messaging_account(const CommandEnv& env, const CreateMessagingAccountInput& input) {
  return with_state(env, [&](AppState& state) { return register_messaging_account(state, input); });
}

// Connect, reconnect, disconnect and diagnostics all decode AccountActionInput and pass on only
// its account id.
Result<MessagingAccount> connect_messaging_account(const CommandEnv& env, const AccountActionInput& input) {
  return with_state(env, [&](AppState& state) { return connect_account(state, input.account_id); });
}

Result<MessagingAccount> reconnect_messaging_account(const CommandEnv& env, const AccountActionInput& input) {
  return with_state(env, [&](AppState& state) { return reconnect_account(state, input.account_id); });
}

Result<MessagingAccount> disconnect_messaging_account(const CommandEnv& env, const AccountActionInput& input) {
  return with_state(env, [&](AppState& state) { return disconnect_account(state, input.account_id); });
}

// Answers JSON null on success.
Status remove_messaging_account(const CommandEnv& env, const RemoveMessagingAccountInput& input) {
  // Both the id and the confirmation flag go to remove_account; whether an unconfirmed removal is
  // refused is decided there, not here.
  return with_state(env, [&](AppState& state) { return remove_account(state, input.account_id, input.confirmed); });
}

// Returns the diagnostics record as loaded; its writer in accounts_json.cpp chooses the keys.
Result<AccountDiagnostics> messaging_account_diagnostics(const CommandEnv& env, const AccountActionInput& input) {
  return with_state(env, [&](AppState& state) { return load_account_diagnostics(state, input.account_id); });
}

// The second argumentless command; the assessments come back in whatever order the operation lists
// them.
Result<std::vector<SendingHealthAssessment>> list_account_sending_health(const CommandEnv& env) {
  return with_state(env, [](AppState& state) { return list_account_sending_health_assessments(state); });
}

// An absent or null activeAccountId has already decoded to no active account before this runs.
Result<AccountContext> save_account_context(const CommandEnv& env, const SaveAccountContextInput& input) {
  return with_state(env, [&](AppState& state) { return save_workspace_account_context(state, input); });
}

}  // namespace

// Each row names the channel command and the function. bind<> reads the argument type from the
// function's second parameter, and that type is checked against the command table's row, so
// changing a parameter type means changing that row too. remove_messaging_account returns a
// Status, so its reply is null.
LP_COMMAND_BINDINGS(account_command_bindings,
                    bind<&list_messaging_accounts>("list_messaging_accounts"),
                    bind<&create_meta_cloud_account>("create_meta_cloud_account"),
                    bind<&create_messaging_account>("create_messaging_account"),
                    bind<&connect_messaging_account>("connect_messaging_account"),
                    bind<&reconnect_messaging_account>("reconnect_messaging_account"),
                    bind<&disconnect_messaging_account>("disconnect_messaging_account"),
                    bind<&remove_messaging_account>("remove_messaging_account"),
                    bind<&messaging_account_diagnostics>("messaging_account_diagnostics"),
                    bind<&list_account_sending_health>("list_account_sending_health"),
                    bind<&save_account_context>("save_account_context"))

}  // namespace lumapost
