/*
 * Builds and sends WhatsApp messages through the Graph messages endpoint. message_account builds
 * an account's message URL once and keeps a failure in place. send_text_as checks the destination
 * and body length and writes the text body, and post_message POSTs it and takes the first returned
 * message id. post_message_payload does the same for a JSON tree serialized by request_json.
 */
#include "infrastructure/meta_cloud/outbound_messages.h"

#include "infrastructure/json/json_writer.h"
#include "infrastructure/meta_cloud/graph_errors.h"
#include "infrastructure/meta_cloud/meta_cloud_transport.h"
#include "infrastructure/meta_cloud/meta_text.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::meta {

Result<OutboundSendReceipt> post_message(const GraphClient& graph, const MessageAccount& account, std::string body) {
  // A URL failure kept by message_account surfaces only here, at the first send.
  if (!account.message_url) return fail(account.message_url.error());
  LP_TRY(SendTextResponse answer,
         graph.request<SendTextResponse>(HttpMethod::kPost, *account.message_url, account.credentials.access_token,
                                         json_body(std::move(body))));
  // An answer with no message, or whose first id is empty, counts as unsent.
  if (answer.messages.empty() || answer.messages.front().id.empty()) {
    return fail(AppError::transport_unavailable("META_RESPONSE_MISSING_MESSAGE_ID"));
  }
  return OutboundSendReceipt{answer.messages.front().id, false};
}

std::string request_json(const nlohmann::json& value) {
  // Indent -1 gives compact output; invalid UTF-8 is replaced with U+FFFD instead of throwing.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Result<std::string> check_whatsapp_destination(std::string_view destination) {
  std::string_view digits = trim_unicode(destination);
  // Example: " +15551234567 " becomes "15551234567" (11 digits); only one '+' is dropped, so
  // "++1555..." fails, and inner spaces or dashes fail too.
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (!is_ascii_digits(digits, 7, 20)) {
    return fail(AppError::validation("the WhatsApp destination must be an international phone number"));
  }
  return std::string(digits);
}

Result<Url> build_message_url(const GraphClient& graph, const StoredMetaCredentials& creds) {
  LP_TRY_STATUS(check_meta_id(creds.phone_number_id, "phone-number"));
  LP_TRY_STATUS(validate_graph_api_version(creds.graph_api_version));
  return graph.resolve(creds.graph_api_version + "/" + creds.phone_number_id + "/messages",
                       "the Meta message URL is invalid");
}

MessageAccount message_account(const GraphClient& graph, StoredMetaCredentials credentials) {
  Result<Url> url = build_message_url(graph, credentials);
  // The account is built even when the URL failed, and the error waits for a send.
  return MessageAccount{std::move(credentials), std::move(url)};
}

Result<OutboundSendReceipt> post_message_payload(const GraphClient& graph, const MessageAccount& account,
                                                 const nlohmann::json& payload) {
  return post_message(graph, account, request_json(payload));
}

std::string text_message_json(std::string_view to_digits, std::string_view body) {
  // Written straight into the text (no tree): a campaign builds one per recipient. The writer's
  // strings come out as nlohmann's replacing dump writes them.
  lumapost::json::JsonWriter message;
  message.begin_object().key("messaging_product").value("whatsapp").key("recipient_type").value("individual");
  message.key("to").value(to_digits).key("type").value("text");
  message.key("text").begin_object().key("preview_url").value(false).key("body").value(body).end_object();
  return std::move(message.end_object()).take();
}

}  // namespace lumapost::meta

namespace lumapost {

Result<OutboundSendReceipt> MetaCloudTransport::send_text(const OutboundTextMessage& message) {
  LP_TRY(meta::MessageAccount account, message_account(message.account_id));
  return send_text_as(account, message);
}

Result<OutboundSendReceipt> MetaCloudTransport::send_text_as(const meta::MessageAccount& account,
                                                             const OutboundTextMessage& message) const {
  LP_TRY(std::string to, meta::check_whatsapp_destination(message.destination));
  // Counts code points rather than bytes, so 4096 emoji pass although they take more bytes; a bad
  // destination is reported before a bad body.
  std::size_t length = count_code_points(message.body);
  if (length < 1 || length > 4096) {
    return fail(AppError::validation("Meta text messages must contain 1 to 4096 characters"));
  }
  return meta::post_message(graph_, account, meta::text_message_json(to, message.body));
}

}  // namespace lumapost
