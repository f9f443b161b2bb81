/*
 * Writes transport capabilities and credential status as compact JSON text, with keys in the
 * structs' member order.
 */
#include "domain/messaging/messaging_types.h"

namespace lumapost {

std::string serialize_transport_capabilities(const TransportCapabilities& c) {
  // ordered_json keeps the declared member order.
  nlohmann::ordered_json out;
  out["supportsText"] = c.supports_text;
  out["supportsImages"] = c.supports_images;
  out["supportsVideo"] = c.supports_video;
  out["supportsDocuments"] = c.supports_documents;
  out["supportsVoice"] = c.supports_voice;
  out["supportsGroupMessages"] = c.supports_group_messages;
  out["supportsBackgroundReceive"] = c.supports_background_receive;
  out["supportsReadActions"] = c.supports_read_actions;
  out["supportsProfileLookup"] = c.supports_profile_lookup;
  return out.dump();
}

std::string serialize_credential_status(const CredentialStatus& s) {
  nlohmann::ordered_json out;
  out["adapterAvailable"] = s.adapter_available;
  out["status"] = s.status;
  // An absent detail code is written as an explicit null rather than omitted, so the key is always
  // present, e.g. {"adapterAvailable":true,"status":"ready","detailCode":null}.
  out["detailCode"] = s.detail_code ? nlohmann::ordered_json(*s.detail_code) : nlohmann::ordered_json(nullptr);
  return out.dump();
}

}  // namespace lumapost
