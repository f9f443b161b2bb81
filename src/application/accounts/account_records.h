// Records of the messaging account registry: what the account operations take and answer.
// Plain values, safe to copy and move between threads. The JSON forms (commands/accounts/accounts_json.h) write
// the members with the camelCase names noted beside them, in declaration order, and write an
// absent optional value as null.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/messaging/messaging_types.h"

namespace lumapost {

// The Meta settings of a Meta account; the access token is never part of it.
struct MetaCloudAccountSettings {
  std::string waba_id;            // "wabaId"
  std::string phone_number_id;    // "phoneNumberId"
  std::string graph_api_version;  // "graphApiVersion"
  bool operator==(const MetaCloudAccountSettings&) const = default;
};

struct MessagingAccount {
  std::string id;                                 // "id"
  std::string display_name;                       // "displayName"
  std::string transport_type;                     // "transportType"
  std::optional<std::string> identity_display;    // "identityDisplay"
  std::string connection_state;                   // "connectionState"
  std::optional<std::int64_t> last_connected_at;  // "lastConnectedAt"
  std::optional<std::string> last_error_code;     // "lastErrorCode"
  bool adapter_available = false;                 // "adapterAvailable": not stored
  TransportCapabilities capabilities;             // "capabilities"
  std::optional<MetaCloudAccountSettings> meta_cloud;  // "metaCloud"
  bool operator==(const MessagingAccount&) const = default;
};

struct AccountConnectionEvent {
  std::string state;                      // "state"
  std::optional<std::string> error_code;  // "errorCode"
  std::int64_t occurred_at = 0;           // "occurredAt"
  bool operator==(const AccountConnectionEvent&) const = default;
};

struct AccountDiagnostics {
  MessagingAccount account;                          // "account"
  CredentialStatus adapter;                          // "adapter": adapterAvailable, status, detailCode
  std::vector<AccountConnectionEvent> recent_events;  // "recentEvents": newest first, at most 20
};

// Argument records, decoded by the command layer from these JSON members in this order.
struct CreateMessagingAccountInput {
  std::string display_name;    // "displayName"
  std::string transport_type;  // "transportType"
};

// Holds a secret (`access_token`): never log, echo or store it.
struct CreateMetaCloudAccountInput {
  std::string display_name;     // "displayName"
  std::string waba_id;          // "wabaId"
  std::string phone_number_id;  // "phoneNumberId"
  std::string access_token;     // "accessToken"
};

struct AccountActionInput {
  std::string account_id;  // "accountId"
};

struct RemoveMessagingAccountInput {
  std::string account_id;  // "accountId"
  bool confirmed = false;  // "confirmed"
};

}  // namespace lumapost
