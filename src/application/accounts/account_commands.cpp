/*
 * Gives each account command name one application operation. Every function here passes its state
 * and decoded input through, taking out the account id or confirmation flag where the input record
 * carries them. It returns the callee's Result or Status unchanged. Nothing here locks the
 * database or validates input, so behaviour, errors and locking all come from the registry,
 * lifecycle, sending-health and account-context operations.
 */
#include "application/accounts/account_commands.h"

#include "application/accounts/account_lifecycle.h"
#include "application/accounts/account_registry.h"
#include "application/sending_health/sending_health.h"

namespace lumapost {

Result<std::vector<MessagingAccount>> list_messaging_accounts(AppState& state) {
  return query_messaging_accounts(state);
}
Result<MessagingAccount> create_meta_cloud_account(AppState& state, const CreateMetaCloudAccountInput& input) {
  return register_meta_cloud_account(state, input);
}
Result<MessagingAccount> create_messaging_account(AppState& state, const CreateMessagingAccountInput& input) {
  return register_messaging_account(state, input);
}
Result<MessagingAccount> connect_messaging_account(AppState& state, const AccountActionInput& input) {
  return connect_account(state, input.account_id);
}
Result<MessagingAccount> reconnect_messaging_account(AppState& state, const AccountActionInput& input) {
  return reconnect_account(state, input.account_id);
}
Result<MessagingAccount> disconnect_messaging_account(AppState& state, const AccountActionInput& input) {
  return disconnect_account(state, input.account_id);
}
// The confirmation flag is passed on unchecked; remove_account itself answers Validation when it
// is false.
Status remove_messaging_account(AppState& state, const RemoveMessagingAccountInput& input) {
  return remove_account(state, input.account_id, input.confirmed);
}
Result<AccountDiagnostics> messaging_account_diagnostics(AppState& state, const AccountActionInput& input) {
  return load_account_diagnostics(state, input.account_id);
}
Result<std::vector<SendingHealthAssessment>> list_account_sending_health(AppState& state) {
  return list_account_sending_health_assessments(state);
}
Result<AccountContext> save_account_context(AppState& state, const SaveAccountContextInput& input) {
  return save_workspace_account_context(state, input);
}

}  // namespace lumapost
