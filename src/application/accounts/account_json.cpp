/*
 * Builds the camelCase JSON forms of account records with nlohmann::ordered_json, which keeps
 * members in insertion order, so the order of assignments in each function is the order clients
 * see. The account writer nests the capability writer, and the list writer applies the account
 * writer to each element. The diagnostics writer nests an account, its adapter status and its
 * connection events.
 */
#include "application/accounts/account_json.h"

namespace lumapost {
namespace {

using Json = nlohmann::ordered_json;

// Writes an absent optional as an explicit null instead of dropping the key, so every member is
// present; an unset last_error_code becomes "lastErrorCode": null.
template <typename T>
Json or_null(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

}  // namespace

Json transport_capabilities_json(const TransportCapabilities& c) {
  Json j;
  j["supportsText"] = c.supports_text;
  j["supportsImages"] = c.supports_images;
  j["supportsVideo"] = c.supports_video;
  j["supportsDocuments"] = c.supports_documents;
  j["supportsVoice"] = c.supports_voice;
  j["supportsGroupMessages"] = c.supports_group_messages;
  j["supportsBackgroundReceive"] = c.supports_background_receive;
  j["supportsReadActions"] = c.supports_read_actions;
  j["supportsProfileLookup"] = c.supports_profile_lookup;
  return j;
}

Json messaging_account_json(const MessagingAccount& a) {
  Json j;
  j["id"] = a.id;
  j["displayName"] = a.display_name;
  j["transportType"] = a.transport_type;
  j["identityDisplay"] = or_null(a.identity_display);
  j["connectionState"] = a.connection_state;
  j["lastConnectedAt"] = or_null(a.last_connected_at);
  j["lastErrorCode"] = or_null(a.last_error_code);
  j["adapterAvailable"] = a.adapter_available;
  j["capabilities"] = transport_capabilities_json(a.capabilities);
  // Non-Meta accounts still get a metaCloud key, set to null; a Meta account gets only its three
  // settings, since the record holds no token.
  if (a.meta_cloud) {
    Json m;
    m["wabaId"] = a.meta_cloud->waba_id;
    m["phoneNumberId"] = a.meta_cloud->phone_number_id;
    m["graphApiVersion"] = a.meta_cloud->graph_api_version;
    j["metaCloud"] = std::move(m);
  } else {
    j["metaCloud"] = nullptr;
  }
  return j;
}

Json messaging_accounts_json(const std::vector<MessagingAccount>& accounts) {
  Json list = Json::array();
  for (const auto& account : accounts) list.push_back(messaging_account_json(account));
  return list;
}

Json account_diagnostics_json(const AccountDiagnostics& d) {
  Json adapter;
  adapter["adapterAvailable"] = d.adapter.adapter_available;
  adapter["status"] = d.adapter.status;
  adapter["detailCode"] = or_null(d.adapter.detail_code);
  Json events = Json::array();
  // Events are written in the order the record holds them, which the diagnostics query fills
  // newest first.
  for (const auto& e : d.recent_events) {
    Json event;
    event["state"] = e.state;
    event["errorCode"] = or_null(e.error_code);
    event["occurredAt"] = e.occurred_at;
    events.push_back(std::move(event));
  }
  Json j;
  j["account"] = messaging_account_json(d.account);
  j["adapter"] = std::move(adapter);
  j["recentEvents"] = std::move(events);
  return j;
}

}  // namespace lumapost
