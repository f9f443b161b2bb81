// JSON forms of the account records, members in the order documented in account_records.h.
// Thread-safe pure functions.
#pragma once

#include <vector>

#include <nlohmann/json.hpp>

#include "application/accounts/account_records.h"

namespace lumapost {

nlohmann::ordered_json transport_capabilities_json(const TransportCapabilities& capabilities);
nlohmann::ordered_json messaging_account_json(const MessagingAccount& account);
nlohmann::ordered_json messaging_accounts_json(const std::vector<MessagingAccount>& accounts);
nlohmann::ordered_json account_diagnostics_json(const AccountDiagnostics& diagnostics);

}  // namespace lumapost
