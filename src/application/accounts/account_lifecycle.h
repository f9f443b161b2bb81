// The connection lifecycle of sending accounts: Meta registration, connect, reconnect,
// disconnect, removal, the one state-writing path and the start-up reset.
//
//   (none) --generic registration--> not_configured
//   (none) --Meta registration committed--> connecting --answer 'connected'--> connected
//                                                       \--failure--> row deleted (or error +
//                                                          SECURE_STORE_UNAVAILABLE if the secret stays)
//   not_configured|disconnected|error|expired --connect--> connecting --answer/failure--> ...
//   disconnected|error|expired --reconnect--> reconnecting --answer/failure--> ...
//   connected|awaiting_authentication --disconnect--> answered state, or error
//   answered 'connected'|'disconnected'|'awaiting_authentication' -> that state, no code
//   answered anything else -> error + INVALID_TRANSPORT_STATE; failure -> error + the kind's code
//   connecting|reconnecting --start-up or requested recovery run--> disconnected + INTERRUPTED
//   any live state --confirmed removal--> disconnected, archived (final)
//
// Thread-safety: every operation locks the database itself (the caller must not hold it) and
// never holds it during a transport call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "application/accounts/account_records.h"
#include "domain/app_error.h"

namespace lumapost {

struct AppState;
class MessagingTransport;

// Codes written to `last_error_code` and to the connection event.
inline constexpr std::string_view kCodeInterrupted = "INTERRUPTED";
inline constexpr std::string_view kCodeInvalidTransportState = "INVALID_TRANSPORT_STATE";
inline constexpr std::string_view kCodeSecureStoreUnavailable = "SECURE_STORE_UNAVAILABLE";
inline constexpr std::string_view kMetaGraphApiVersion = "v24.0";

// Registers a Meta account, stores its secret and validates it with Graph, ending 'connected'.
// A secure store that cannot be reached fails it first, with TransportUnavailable
// "SECURE_STORE_UNAVAILABLE" and nothing written. A failure before the account is connected leaves no account and no secret (unless the secret
// cannot be deleted: the account then stays in 'error' with SECURE_STORE_UNAVAILABLE). Once the
// connected state is committed the account is returned, whatever the sending-health enforcement
// that follows answers.
[[nodiscard]] Result<MessagingAccount> register_meta_cloud_account(AppState& state,
                                                                   const CreateMetaCloudAccountInput& input);

[[nodiscard]] Result<MessagingAccount> connect_account(AppState& state, std::string_view account_id);
[[nodiscard]] Result<MessagingAccount> reconnect_account(AppState& state, std::string_view account_id);
[[nodiscard]] Result<MessagingAccount> disconnect_account(AppState& state, std::string_view account_id);
// Disconnects (when connected), deletes the secret, then archives. Validation without
// confirmation; a failed disconnect leaves the account unchanged. A secret that cannot be
// deleted (the store is unreachable) does not keep the account: it is archived all the same and
// its 'removed' event carries SECURE_STORE_UNAVAILABLE, the trace of a secret that may remain.
[[nodiscard]] Status remove_account(AppState& state, std::string_view account_id, bool confirmed);

// Live accounts left 'connecting' or 'reconnecting' become 'disconnected' with INTERRUPTED.
// Returns how many; all or nothing.
[[nodiscard]] Result<std::uint64_t> reset_interrupted_account_connections(AppState& state);

// Writes the state (and event) of a live account in one transaction, then runs the
// sending-health enforcement, whose error becomes this call's although the state stays written.
// `identity` none leaves the stored identity unchanged. NotFound for no live row.
[[nodiscard]] Status record_account_connection_state(AppState& state, std::string_view account_id,
                                                     std::string_view new_state,
                                                     std::optional<std::string_view> error_code,
                                                     std::optional<std::string_view> identity);

// Undoes a Meta registration after its transaction committed: deletes the secret, then the row.
[[nodiscard]] Status roll_back_meta_account_registration(AppState& state, MessagingTransport& transport,
                                                         std::string_view account_id);

struct AccountConnectionRow {
  std::string id;
  std::string transport_type;
  std::string connection_state;
};
// The row of a live account by id (any workspace); NotFound.
[[nodiscard]] Result<AccountConnectionRow> load_account_connection_row(AppState& state, std::string_view account_id);

}  // namespace lumapost
