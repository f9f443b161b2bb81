/*
 * Reads decoded Graph answers into the plain records of graph_records.h. Each read opens the value
 * with a fixed list of key names and reads every field by its position in that list through
 * read_required or read_optional. The first failed open or field read gives nullopt, so one bad
 * field rejects the whole record. Record-typed fields such as error_data, data, messages, paging
 * and cursors go through the same helpers. read_graph_body joins strict parsing of a body to a
 * record's read.
 */
#include "infrastructure/meta_cloud/graph_records.h"

#include "infrastructure/meta_cloud/strict_json.h"

namespace lumapost::meta {

std::optional<MetaErrorData> MetaErrorData::read(const nlohmann::json& v) {
  auto f = RecordFields::open(v, {"details"});
  MetaErrorData r;
  if (!f || !read_optional(*f, 0, r.details)) return std::nullopt;
  return r;
}

std::optional<MetaApiError> MetaApiError::read(const nlohmann::json& v) {
  // The number passed to each read_* call is the key's position in the list given to open, so
  // adding or reordering keys means renumbering every call that follows.
  auto f = RecordFields::open(v, {"code", "error_subcode", "error_data", "fbtrace_id"});
  MetaApiError r;
  if (!f || !read_optional(*f, 0, r.code) || !read_optional(*f, 1, r.error_subcode) ||
      !read_optional(*f, 2, r.error_data) || !read_optional(*f, 3, r.fbtrace_id)) {
    return std::nullopt;
  }
  return r;
}

std::optional<MetaErrorEnvelope> MetaErrorEnvelope::read(const nlohmann::json& v) {
  auto f = RecordFields::open(v, {"error"});
  // An envelope needs the "error" key itself to be present. Every field of MetaApiError is
  // optional, so a body of {"error":{}} still reads as an error with no code and no trace id.
  if (!f || f->get(0) == nullptr) return std::nullopt;
  auto error = MetaApiError::read(*f->get(0));
  if (!error) return std::nullopt;
  return MetaErrorEnvelope{std::move(*error)};
}

std::optional<MetaPhoneNumber> MetaPhoneNumber::read(const nlohmann::json& v) {
  auto f = RecordFields::open(v, {"id", "display_phone_number", "verified_name"});
  MetaPhoneNumber r;
  if (!f || !read_required(*f, 0, r.id) || !read_optional(*f, 1, r.display_phone_number) ||
      !read_optional(*f, 2, r.verified_name)) {
    return std::nullopt;
  }
  return r;
}

std::optional<PhoneNumberPage> PhoneNumberPage::read(const nlohmann::json& v) {
  auto f = RecordFields::open(v, {"data"});
  PhoneNumberPage r;
  if (!f || !read_required(*f, 0, r.data)) return std::nullopt;
  return r;
}

std::optional<MetaMessage> MetaMessage::read(const nlohmann::json& v) {
  auto f = RecordFields::open(v, {"id"});
  MetaMessage r;
  if (!f || !read_required(*f, 0, r.id)) return std::nullopt;
  return r;
}

std::optional<SendTextResponse> SendTextResponse::read(const nlohmann::json& v) {
  auto f = RecordFields::open(v, {"messages"});
  SendTextResponse r;
  if (!f || !read_required(*f, 0, r.messages)) return std::nullopt;
  return r;
}

std::optional<IdResponse> IdResponse::read(const nlohmann::json& v) {
  auto f = RecordFields::open(v, {"id"});
  IdResponse r;
  if (!f || !read_required(*f, 0, r.id)) return std::nullopt;
  return r;
}

std::optional<UploadHandleResponse> UploadHandleResponse::read(const nlohmann::json& v) {
  auto f = RecordFields::open(v, {"h"});
  UploadHandleResponse r;
  if (!f || !read_required(*f, 0, r.h)) return std::nullopt;
  return r;
}

std::optional<SuccessResponse> SuccessResponse::read(const nlohmann::json& v) {
  auto f = RecordFields::open(v, {"success"});
  SuccessResponse r;
  if (!f || !read_required(*f, 0, r.success)) return std::nullopt;
  return r;
}

std::optional<MetaCursors> MetaCursors::read(const nlohmann::json& v) {
  auto f = RecordFields::open(v, {"after"});
  MetaCursors r;
  if (!f || !read_optional(*f, 0, r.after)) return std::nullopt;
  return r;
}

std::optional<MetaPaging> MetaPaging::read(const nlohmann::json& v) {
  auto f = RecordFields::open(v, {"cursors"});
  MetaPaging r;
  if (!f || !read_optional(*f, 0, r.cursors)) return std::nullopt;
  return r;
}

std::optional<MetaTemplateApiRecord> MetaTemplateApiRecord::read(const nlohmann::json& v) {
  auto f = RecordFields::open(v, {"id", "name", "status", "category", "language", "components"});
  MetaTemplateApiRecord r;
  if (!f || !read_required(*f, 0, r.id) || !read_required(*f, 1, r.name) || !read_required(*f, 2, r.status) ||
      !read_required(*f, 3, r.category) || !read_required(*f, 4, r.language)) {
    return std::nullopt;
  }
  // components is kept as raw JSON rather than read through a key list; when the key is absent,
  // the member keeps its default-constructed null value.
  if (f->get(5) != nullptr) {
    r.components = *f->get(5);
    remove_repeat_marks(r.components);
  }
  return r;
}

std::optional<MetaTemplatePage> MetaTemplatePage::read(const nlohmann::json& v) {
  auto f = RecordFields::open(v, {"data", "paging"});
  MetaTemplatePage r;
  if (!f || !read_required(*f, 0, r.data) || !read_optional(*f, 1, r.paging)) return std::nullopt;
  return r;
}

std::optional<CreateTemplateResponse> CreateTemplateResponse::read(const nlohmann::json& v) {
  auto f = RecordFields::open(v, {"id", "status", "category"});
  CreateTemplateResponse r;
  // All three fields of a template creation answer are required, unlike the error records, where
  // every field may be absent.
  if (!f || !read_required(*f, 0, r.id) || !read_required(*f, 1, r.status) || !read_required(*f, 2, r.category)) {
    return std::nullopt;
  }
  return r;
}

template <typename R>
std::optional<R> read_graph_body(std::string_view body) {
  // A body that is not strict JSON and a body of the wrong shape both give nullopt, so callers
  // cannot tell the two apart.
  auto value = parse_strict_json(body);
  if (!value) return std::nullopt;
  return R::read(*value);
}

// The template is defined only in this file, so these explicit instantiations are the only record
// types other files can read a body as; any other R would fail to link.
template std::optional<MetaErrorEnvelope> read_graph_body(std::string_view);
template std::optional<PhoneNumberPage> read_graph_body(std::string_view);
template std::optional<SendTextResponse> read_graph_body(std::string_view);
template std::optional<IdResponse> read_graph_body(std::string_view);
template std::optional<UploadHandleResponse> read_graph_body(std::string_view);
template std::optional<SuccessResponse> read_graph_body(std::string_view);
template std::optional<MetaTemplatePage> read_graph_body(std::string_view);
template std::optional<CreateTemplateResponse> read_graph_body(std::string_view);

}  // namespace lumapost::meta
