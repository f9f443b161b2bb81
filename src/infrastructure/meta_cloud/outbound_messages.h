// The pieces every outbound message shares: the destination check, the message URL, and
// posting a payload with the reading of the assigned message id.
//
// Thread-safety: pure functions over the shared, immutable client.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "domain/app_error.h"
#include "domain/messaging/messaging_types.h"
#include "infrastructure/meta_cloud/graph_client.h"
#include "infrastructure/meta_cloud/meta_credentials.h"

namespace lumapost::meta {

// Trimmed, one leading '+' dropped, then 7 to 20 ASCII digits; else VALIDATION_ERROR "the
// WhatsApp destination must be an international phone number".
[[nodiscard]] Result<std::string> check_whatsapp_destination(std::string_view destination);

// {version}/{phone-number id}/messages at the endpoint, after the id and version checks.
[[nodiscard]] Result<Url> build_message_url(const GraphClient& graph, const StoredMetaCredentials& credentials);

// What every message of one account is sent with: its credentials and its message URL, built
// once from them. A URL that could not be built is kept as its failure, which a send reports
// where it would have built the URL.
struct MessageAccount {
  StoredMetaCredentials credentials;
  Result<Url> message_url;
};

// The account with its message URL built from `credentials`.
MessageAccount message_account(const GraphClient& graph, StoredMetaCredentials credentials);

// POSTs the payload to the message URL and answers with the id of the first accepted message.
[[nodiscard]] Result<OutboundSendReceipt> post_message_payload(const GraphClient& graph, const MessageAccount& account,
                                                               const nlohmann::json& payload);
// The same with a body already written.
[[nodiscard]] Result<OutboundSendReceipt> post_message(const GraphClient& graph, const MessageAccount& account,
                                                       std::string body);

// The text message body with its keys in their fixed order.
std::string text_message_json(std::string_view to_digits, std::string_view body);

// Compact JSON for a request body; text that is not UTF-8 is replaced, never thrown on.
std::string request_json(const nlohmann::json& value);

}  // namespace lumapost::meta
