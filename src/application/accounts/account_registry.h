// The messaging account registry: the workspace's live sending accounts, their capability
// snapshots, connection events and diagnostics, the generic registration, and the small writers
// the connection lifecycle runs inside its own transactions.
//
// A live account is a `messaging_accounts` row of workspace 'local' with no `archived_at`; every
// read here sees live accounts only. At most `kMaxLiveAccounts` live accounts exist.
//
// Thread-safety: the operations taking `AppState&` lock the database themselves (the caller must
// not hold it) and never hold it during a slow transport call. The writers taking a
// `db::Connection&` assume the caller holds the lock and, where several run, a transaction.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "application/accounts/account_records.h"
#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost {

struct AppState;
class MessagingTransport;

inline constexpr std::int64_t kMaxLiveAccounts = 20;
inline constexpr std::string_view kAdapterUnavailableText = "the account transport adapter is unavailable";
inline constexpr std::string_view kAccountLimitText = "the local account limit has been reached";

// All live accounts, by creation time then id. `adapterAvailable` is the registered transport's
// `is_available` answer, false for a kind nothing serves.
[[nodiscard]] Result<std::vector<MessagingAccount>> query_messaging_accounts(AppState& state);
// One live account; NotFound (no detail) when missing or removed.
[[nodiscard]] Result<MessagingAccount> find_messaging_account(AppState& state, std::string_view account_id);
// The account, its transport's credential status and its 20 newest connection events.
// Validation "invalid messaging account id"; NotFound; TransportUnavailable.
[[nodiscard]] Result<AccountDiagnostics> load_account_diagnostics(AppState& state, std::string_view account_id);
// A new account of any registered kind, 'not_configured', with no Meta settings.
// Validation (display name); TransportUnavailable (kind); Conflict (limit).
[[nodiscard]] Result<MessagingAccount> register_messaging_account(AppState& state,
                                                                  const CreateMessagingAccountInput& input);

// Overwrites the capability snapshot under the database lock, outside a transaction.
[[nodiscard]] Status refresh_account_capabilities(AppState& state, std::string_view account_id,
                                                  const TransportCapabilities& capabilities);
// The transport of kind "meta_cloud"; TransportUnavailable when none is registered.
[[nodiscard]] Result<std::shared_ptr<MessagingTransport>> find_meta_cloud_transport(AppState& state);
// The transport of the account's kind; TransportUnavailable when none is registered.
[[nodiscard]] Result<std::shared_ptr<MessagingTransport>> transport_of_kind(AppState& state, std::string_view kind);

// Validation "invalid messaging account id" unless 1 to 100 characters (not trimmed).
[[nodiscard]] Status check_account_id(std::string_view account_id);
// The display name trimmed of Unicode white space, 1 to 80 characters; else Validation.
[[nodiscard]] Result<std::string> checked_display_name(std::string_view display_name);

// Writers for the caller's locked connection (and transaction).
[[nodiscard]] Status upsert_account_capabilities(db::Connection& c, std::string_view account_id,
                                                 const TransportCapabilities& capabilities, std::int64_t now);
[[nodiscard]] Status insert_account_connection_event(db::Connection& c, std::string_view account_id,
                                                     std::string_view state, std::optional<std::string_view> error_code,
                                                     std::int64_t now);
// An audit row of category 'transport' for the account, actor 'local_user', summary '{}'.
[[nodiscard]] Status insert_account_audit_event(db::Connection& c, const Clock& clock, std::string_view event_type,
                                                std::string_view account_id, std::int64_t now);
[[nodiscard]] Status insert_default_sending_health_settings(db::Connection& c, std::string_view account_id,
                                                            std::int64_t now);
[[nodiscard]] Result<std::int64_t> count_live_meta_phone_number(db::Connection& c, std::string_view phone_number_id);
[[nodiscard]] Result<std::int64_t> count_live_accounts(db::Connection& c);

}  // namespace lumapost
