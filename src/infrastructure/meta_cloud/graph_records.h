// The records Graph answers are read into. Each names only the keys the client uses; `read`
// applies the strict reading rules and gives nullopt for an unreadable value (the reason is
// never shown or stored).
//
// Thread-safety: plain values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace lumapost::meta {

struct MetaErrorData {
  std::optional<std::string> details;
  static std::optional<MetaErrorData> read(const nlohmann::json& v);
};

struct MetaApiError {
  std::optional<std::int64_t> code;
  std::optional<std::int64_t> error_subcode;
  std::optional<MetaErrorData> error_data;
  std::optional<std::string> fbtrace_id;
  static std::optional<MetaApiError> read(const nlohmann::json& v);
};

struct MetaErrorEnvelope {
  MetaApiError error;
  static std::optional<MetaErrorEnvelope> read(const nlohmann::json& v);
};

struct MetaPhoneNumber {
  std::string id;
  std::optional<std::string> display_phone_number;
  std::optional<std::string> verified_name;
  static std::optional<MetaPhoneNumber> read(const nlohmann::json& v);
};

struct PhoneNumberPage {
  std::vector<MetaPhoneNumber> data;
  static std::optional<PhoneNumberPage> read(const nlohmann::json& v);
};

struct MetaMessage {
  std::string id;
  static std::optional<MetaMessage> read(const nlohmann::json& v);
};

struct SendTextResponse {
  std::vector<MetaMessage> messages;
  static std::optional<SendTextResponse> read(const nlohmann::json& v);
};

// One required string `id`: the media upload and the upload-session answers.
struct IdResponse {
  std::string id;
  static std::optional<IdResponse> read(const nlohmann::json& v);
};
using UploadMediaResponse = IdResponse;
using UploadSessionResponse = IdResponse;

struct UploadHandleResponse {
  std::string h;
  static std::optional<UploadHandleResponse> read(const nlohmann::json& v);
};

struct SuccessResponse {
  bool success = false;
  static std::optional<SuccessResponse> read(const nlohmann::json& v);
};

struct MetaCursors {
  std::optional<std::string> after;
  static std::optional<MetaCursors> read(const nlohmann::json& v);
};

struct MetaPaging {
  std::optional<MetaCursors> cursors;
  static std::optional<MetaPaging> read(const nlohmann::json& v);
};

struct MetaTemplateApiRecord {
  std::string id;
  std::string name;
  std::string status;
  std::string category;
  std::string language;
  nlohmann::json components;  // null when absent
  static std::optional<MetaTemplateApiRecord> read(const nlohmann::json& v);
};

struct MetaTemplatePage {
  std::vector<MetaTemplateApiRecord> data;
  std::optional<MetaPaging> paging;
  static std::optional<MetaTemplatePage> read(const nlohmann::json& v);
};

struct CreateTemplateResponse {
  std::string id;
  std::string status;
  std::string category;
  static std::optional<CreateTemplateResponse> read(const nlohmann::json& v);
};

// Reads a whole answer body as record R: strict JSON, then R's rules.
template <typename R>
std::optional<R> read_graph_body(std::string_view body);

}  // namespace lumapost::meta
