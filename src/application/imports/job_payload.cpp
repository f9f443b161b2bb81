/*
 * Parses a `contact_import` job's payload text into an ImportJobPayload with a pull reader.
 * read_payload branches on the kind of the outer value: an object is scanned member by member, an
 * array is read by position, and any other value is turned into an invalid-type fault.
 * parse_import_job_payload adds the reader's position to any failure text.
 */
#include "application/imports/job_payload.h"

#include "domain/app_error.h"
#include "infrastructure/json/decode.h"
#include "infrastructure/json/pull_reader.h"

namespace lumapost::imports {
namespace {

using json::DecodeStatus;
using json::ValueKind;

constexpr std::size_t kDeepestLevel = 127;

DecodeStatus read_session_id(json::TextPullReader& r, std::string& out) {
  LP_TRY(json::Value value, r.read_scalar());
  return json::decode_value(value, out);
}

DecodeStatus read_payload(json::TextPullReader& r, ImportJobPayload& out) {
  LP_TRY(ValueKind kind, r.peek());
  if (kind == ValueKind::kObject) {
    LP_TRY_STATUS(r.begin_object());
    bool met = false;
    std::string name;
    for (;;) {
      LP_TRY(bool more, r.next_member(name));
      if (!more) break;
      if (name != "sessionId") {
        LP_TRY_STATUS(r.skip_value());
        continue;
      }
      // The duplicate check comes before the value is read, so a second `sessionId` fails even
      // when its value would not decode.
      if (met) return json::duplicate_field(name);
      met = true;
      LP_TRY_STATUS(read_session_id(r, out.session_id));
    }
    if (!met) return json::missing_field("sessionId");
  } else if (kind == ValueKind::kArray) {
    LP_TRY_STATUS(r.begin_array());
    LP_TRY(bool more, r.next_element());
    // An empty array is reported as length 0 against a one-element struct; anything after the
    // first element is left for end_array to judge.
    if (!more) return json::invalid_length(0, json::struct_with_elements("ImportJobPayload", 1));
    LP_TRY_STATUS(read_session_id(r, out.session_id));
    LP_TRY_STATUS(r.end_array());
  } else {
    LP_TRY(json::Value found, r.read_scalar());
    return json::invalid_type(found, "struct ImportJobPayload", false);
  }
  return r.finish();
}

}  // namespace

std::expected<ImportJobPayload, std::string> parse_import_job_payload(std::string_view text) {
  json::TextPullReader reader(text, kDeepestLevel);
  ImportJobPayload payload;
  if (auto read = read_payload(reader, payload); !read) return std::unexpected(read.error() + reader.position_suffix());
  return payload;
}

}  // namespace lumapost::imports
