// Messaging domain records: what the application hands a messaging transport and what a
// transport answers. Plain values; safe to copy and move between threads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace lumapost {

// The two transport kinds; compared byte for byte.
inline constexpr std::string_view kMetaCloudTransportKind = "meta_cloud";
inline constexpr std::string_view kUnconfiguredTransportKind = "unconfigured";

// The connection states a transport may report.
inline constexpr std::string_view kStateConnected = "connected";
inline constexpr std::string_view kStateDisconnected = "disconnected";
inline constexpr std::string_view kStateAwaitingAuthentication = "awaiting_authentication";

// What a transport can do; written with its members in this order.
struct TransportCapabilities {
  bool supports_text = false;
  bool supports_images = false;
  bool supports_video = false;
  bool supports_documents = false;
  bool supports_voice = false;
  bool supports_group_messages = false;
  bool supports_background_receive = false;
  bool supports_read_actions = false;
  bool supports_profile_lookup = false;
  bool operator==(const TransportCapabilities&) const = default;
};

// A transport's view of one account's credentials: `status` is "ready" or "unconfigured";
// `detail_code` says why it is not ready and is empty when ready.
struct CredentialStatus {
  bool adapter_available = false;
  std::string status;
  std::optional<std::string> detail_code;
  bool operator==(const CredentialStatus&) const = default;
};

// The answer of connect, reconnect and disconnect.
struct ConnectionOutcome {
  std::string state;
  std::optional<std::string> identity_display;
  bool operator==(const ConnectionOutcome&) const = default;
};

// The answer of the three send operations.
struct OutboundSendReceipt {
  std::optional<std::string> external_message_id;
  bool ambiguous = false;
  bool operator==(const OutboundSendReceipt&) const = default;
};

// One reusable attachment: the values of its stored row. `stored_relative_path` is relative to
// the managed attachment folder; `kind` is "image", "video", "voice" or "document".
struct MessagingAttachment {
  std::string id;
  std::string kind;
  std::string original_file_name;
  std::string mime_type;
  std::string stored_relative_path;
  std::int64_t byte_size = 0;
};

struct OutboundTextMessage {
  std::string account_id;
  std::string destination;
  std::string body;
  std::string idempotency_key;
};

// `caption` empty means none.
struct OutboundMediaMessage {
  std::string account_id;
  std::string destination;
  std::string caption;
  MessagingAttachment attachment;
  std::string idempotency_key;
};

// A template parameter's send-time value; `parameter_name` is present for named parameters.
struct MetaTemplateParameterValue {
  std::string value;
  std::optional<std::string> parameter_name;
};

struct MetaTemplateLocation {
  std::string latitude;
  std::string longitude;
  std::string name;
  std::string address;
};

// The header's send-time value: none, a text parameter or a location.
using MetaTemplateHeaderValue = std::variant<std::monostate, MetaTemplateParameterValue, MetaTemplateLocation>;

// One button's send-time value. `sub_type` is "url", "flow", "copy_code", "voice_call" or
// "quick_reply"; `index` is the button's position in the template.
struct MetaTemplateButtonValue {
  std::string sub_type;
  std::string value;
  std::optional<std::uint32_t> ttl_minutes;
  std::optional<nlohmann::json> flow_action_data;
  std::uint32_t index = 0;
};

// What the campaign runner sends to one recipient in one attempt. `delivery_mode` is
// "session_text" or "meta_template".
struct OutboundCampaignMessage {
  std::string account_id;
  std::string destination;
  std::string body;
  std::string delivery_mode;
  std::optional<std::string> template_name;
  std::optional<std::string> template_language;
  MetaTemplateHeaderValue template_header;
  std::vector<MetaTemplateParameterValue> template_body_parameters;
  std::vector<MetaTemplateButtonValue> template_buttons;
  std::optional<MessagingAttachment> attachment;
  std::string idempotency_key;
};

// The Meta credentials handed to `save_credentials`. Holds a secret: never log it.
struct MetaCloudCredentials {
  std::string waba_id;
  std::string phone_number_id;
  std::string graph_api_version;
  std::string access_token;
};

// One template as a messaging service lists it; the texts are as the service sent them and
// `record` is the listed record re-encoded with its six keys.
struct RemoteTemplate {
  std::string id;
  std::string name;
  std::string status;
  std::string category;
  std::string language;
  nlohmann::json components;
  nlohmann::json record;
};

// A template to create (no `meta_template_id`) or edit at the messaging service.
struct TemplateSubmission {
  std::string account_id;
  std::string name;
  std::string category;
  std::string language;
  std::string body;
  std::optional<std::string> meta_template_id;
  std::optional<std::string> meta_app_id;
  std::optional<MessagingAttachment> media_sample;
  nlohmann::json config;
};

struct SubmittedTemplate {
  std::string id;
  std::string status;
  std::string category;
  bool operator==(const SubmittedTemplate&) const = default;
};

// The records as compact JSON with their members in declared order (`detailCode` null when
// there is none).
std::string serialize_transport_capabilities(const TransportCapabilities& capabilities);
std::string serialize_credential_status(const CredentialStatus& status);

}  // namespace lumapost
