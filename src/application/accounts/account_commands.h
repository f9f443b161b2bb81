// The account operations under their command names, for the command table to wire: each calls
// exactly one operation and adds nothing. The command layer's account result writers
// (commands/results/account_results.h) encode the results.
//
// Thread-safety: as the operations called (each locks the database itself).
#pragma once

#include <vector>

#include "application/account_context/account_context.h"
#include "application/accounts/account_records.h"
#include "application/sending_health/sending_health_records.h"
#include "domain/app_error.h"

namespace lumapost {

struct AppState;

[[nodiscard]] Result<std::vector<MessagingAccount>> list_messaging_accounts(AppState& state);
[[nodiscard]] Result<MessagingAccount> create_meta_cloud_account(AppState& state,
                                                                 const CreateMetaCloudAccountInput& input);
[[nodiscard]] Result<MessagingAccount> create_messaging_account(AppState& state,
                                                                const CreateMessagingAccountInput& input);
[[nodiscard]] Result<MessagingAccount> connect_messaging_account(AppState& state, const AccountActionInput& input);
[[nodiscard]] Result<MessagingAccount> reconnect_messaging_account(AppState& state, const AccountActionInput& input);
[[nodiscard]] Result<MessagingAccount> disconnect_messaging_account(AppState& state, const AccountActionInput& input);
// The command answers JSON null on success.
[[nodiscard]] Status remove_messaging_account(AppState& state, const RemoveMessagingAccountInput& input);
[[nodiscard]] Result<AccountDiagnostics> messaging_account_diagnostics(AppState& state,
                                                                       const AccountActionInput& input);
[[nodiscard]] Result<std::vector<SendingHealthAssessment>> list_account_sending_health(AppState& state);
[[nodiscard]] Result<AccountContext> save_account_context(AppState& state, const SaveAccountContextInput& input);

}  // namespace lumapost
