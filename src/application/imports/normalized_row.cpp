/*
 * Reads and writes the stored JSON form of NormalizedImportRow from one table, kFields, whose
 * order is the array form's positions, the object's member order on output and the order in which
 * missing fields are reported. Each entry ties a key to a Kind and, for text and boolean kinds, a
 * member pointer; read_field dispatches on the Kind for both the object and the array reader.
 * serialize_normalized_import_row walks the same table to build the text by hand, and
 * parse_normalized_import_row adds the reader's position to any fault.
 */
#include "application/imports/normalized_row.h"

#include <array>
#include <bitset>

#include "domain/app_error.h"
#include "infrastructure/json/decode.h"
#include "infrastructure/json/pull_reader.h"

namespace lumapost::imports {
namespace {

using json::DecodeStatus;
using json::TextPullReader;
using json::ValueKind;

using Row = NormalizedImportRow;

constexpr std::string_view kRecordName = "NormalizedImportRow";
// The outer value is level 1; a value 128 levels deep is refused.
constexpr std::size_t kDeepestLevel = 127;
// The array form may stop before `requiredError` (index 29) or before `customFields`.
constexpr std::size_t kShortestArray = 29;

// Decides both how a member is read and how it is written; tags, payment terms and custom fields
// have no member pointer and are named directly in read_field and the serializer.
enum class Kind { kText, kOptionalText, kBoolean, kTags, kOptionalInteger, kCustomFields };

// Only the pointer matching `kind` is set; the other two stay null and are never dereferenced for
// that kind.
struct Field {
  std::string_view key;
  Kind kind;
  bool required;
  std::string Row::* text = nullptr;
  std::optional<std::string> Row::* optional_text = nullptr;
  bool Row::* flag = nullptr;
};

// Plain and boolean texts are required and optional texts are not, so `required` follows from the
// builder used.
constexpr Field text(std::string_view key, std::string Row::* member) { return {key, Kind::kText, true, member}; }
constexpr Field optional(std::string_view key, std::optional<std::string> Row::* member) {
  return {key, Kind::kOptionalText, false, nullptr, member};
}
constexpr Field flag(std::string_view key, bool Row::* member) {
  return {key, Kind::kBoolean, true, nullptr, nullptr, member};
}

// Entries 0 to 28 are the fewest an array may hold; `tags` is required, while `paymentTermsDays`
// and `customFields` are not.
constexpr std::array<Field, kNormalizedRowFields> kFields{{
    text("firstName", &Row::first_name),
    text("lastName", &Row::last_name),
    text("displayName", &Row::display_name),
    flag("displayNameCustom", &Row::display_name_custom),
    text("phone", &Row::phone),
    text("normalizedPhone", &Row::normalized_phone),
    optional("countryCallingCode", &Row::country_calling_code),
    optional("email", &Row::email),
    optional("company", &Row::company),
    optional("jobTitle", &Row::job_title),
    {"tags", Kind::kTags, true},
    optional("note", &Row::note),
    optional("address", &Row::address),
    optional("postcode", &Row::postcode),
    optional("countryName", &Row::country_name),
    optional("countryCode", &Row::country_code),
    optional("birthday", &Row::birthday),
    optional("languageName", &Row::language_name),
    optional("languageCode", &Row::language_code),
    text("currencyCode", &Row::currency_code),
    optional("taxNumber", &Row::tax_number),
    optional("leadSource", &Row::lead_source),
    text("consentState", &Row::consent_state),
    optional("contactType", &Row::contact_type),
    optional("telegramUsername", &Row::telegram_username),
    optional("telegramUserId", &Row::telegram_user_id),
    {"paymentTermsDays", Kind::kOptionalInteger, false},
    flag("isIncomplete", &Row::is_incomplete),
    text("lifecycleState", &Row::lifecycle_state),
    optional("requiredError", &Row::required_error),
    {"customFields", Kind::kCustomFields, false},
}};

// `expected` is tried first: stored rows hold the fields in table order.
std::optional<std::size_t> field_index(std::string_view key, std::size_t expected) {
  // With members in table order, each lookup hits at once: after `firstName` at 0, `expected` is 1
  // and `lastName` matches without a scan; any other order falls back to a linear search of all 31
  // keys.
  if (expected < kFields.size() && kFields[expected].key == key) return expected;
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    if (kFields[i].key == key) return i;
  }
  return std::nullopt;
}

template <class T>
DecodeStatus read_scalar_into(TextPullReader& r, T& out) {
  LP_TRY(json::Value value, r.read_scalar());
  return json::decode_value(value, out);
}

// Strings, the most of a row, are read straight into their member; anything else goes through
// the scalar reader, whose fault names what it found.
// T is std::string or std::optional<std::string>.
template <typename T>
DecodeStatus read_text_into(TextPullReader& r, T& out) {
  LP_TRY(ValueKind kind, r.peek());
  // A null, number or boolean goes through decode_value, which decides whether that value fits
  // `T`, so the fault names the value found.
  if (kind != ValueKind::kString) return read_scalar_into(r, out);
  LP_TRY(out, r.read_text());
  return {};
}

DecodeStatus wrong_kind(TextPullReader& r, std::string_view expected) {
  LP_TRY(json::Value found, r.read_scalar());
  return json::invalid_type(found, expected, false);
}

DecodeStatus read_tags(TextPullReader& r, std::vector<std::string>& out) {
  LP_TRY(ValueKind kind, r.peek());
  // Any non-array value, null included, is reported as an invalid type expecting a sequence.
  if (kind != ValueKind::kArray) return wrong_kind(r, "a sequence");
  LP_TRY_STATUS(r.begin_array());
  std::vector<std::string> tags;
  for (;;) {
    LP_TRY(bool more, r.next_element());
    if (!more) break;
    LP_TRY_STATUS(read_scalar_into(r, tags.emplace_back()));
  }
  // The tags are gathered in a local and moved in only once the whole array has been read.
  out = std::move(tags);
  return {};
}

// An object of strings; a repeated key keeps its last value, in the place of its first.
DecodeStatus read_custom_fields(TextPullReader& r, TextPairs& out) {
  LP_TRY(ValueKind kind, r.peek());
  if (kind != ValueKind::kObject) return wrong_kind(r, "a map");
  LP_TRY_STATUS(r.begin_object());
  TextPairs fields;
  std::string key;
  for (;;) {
    LP_TRY(bool more, r.next_member(key));
    if (!more) break;
    std::string value;
    LP_TRY_STATUS(read_scalar_into(r, value));
    // Each key is searched linearly among those already kept: {"a":"1","b":"2","a":"3"} gives
    // [("a","3"),("b","2")].
    auto same = std::ranges::find(fields, key, &TextPairs::value_type::first);
    if (same != fields.end()) {
      same->second = std::move(value);
    } else {
      fields.emplace_back(key, std::move(value));
    }
  }
  out = std::move(fields);
  return {};
}

DecodeStatus read_field(TextPullReader& r, Row& row, const Field& f) {
  switch (f.kind) {
    case Kind::kText: return read_text_into(r, row.*f.text);
    case Kind::kOptionalText: return read_text_into(r, row.*f.optional_text);
    case Kind::kBoolean: return read_scalar_into(r, row.*f.flag);
    case Kind::kTags: return read_tags(r, row.tags);
    case Kind::kOptionalInteger: return read_scalar_into(r, row.payment_terms_days);
    case Kind::kCustomFields: return read_custom_fields(r, row.custom_fields);
  }
  // Reached only for a Kind value outside the enumerators handled above.
  return {};
}

DecodeStatus read_object(TextPullReader& r, Row& row) {
  LP_TRY_STATUS(r.begin_object());
  // One bit per table entry, so both duplicate and missing fields are detected without a second
  // pass.
  std::bitset<kNormalizedRowFields> met;
  std::string key;
  std::size_t expected = 0;
  for (;;) {
    LP_TRY(bool more, r.next_member(key));
    if (!more) break;
    const std::optional<std::size_t> index = field_index(key, expected);
    if (!index) {
      LP_TRY_STATUS(r.skip_value());
      continue;
    }
    // Checked before the value is read, so a repeated key fails even if its second value is
    // malformed.
    if (met.test(*index)) return json::duplicate_field(key);
    met.set(*index);
    // The next lookup first tries the entry after this one.
    expected = *index + 1;
    LP_TRY_STATUS(read_field(r, row, kFields[*index]));
  }
  // Walks the table in order, so when several required fields are missing, only the first in field
  // order is reported.
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    if (kFields[i].required && !met.test(i)) return json::missing_field(kFields[i].key);
  }
  return {};
}

DecodeStatus read_array(TextPullReader& r, Row& row) {
  LP_TRY_STATUS(r.begin_array());
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    LP_TRY(bool more, r.next_element());
    if (!more) {
      // A 29-element array stops at i = 29 and keeps the defaults for `requiredError` and
      // `customFields`; 30 elements stop at i = 30; 28 elements fail as length 28 against 31
      // expected.
      if (i >= kShortestArray) return {};
      return json::invalid_length(i, json::struct_with_elements(kRecordName, kFields.size()));
    }
    LP_TRY_STATUS(read_field(r, row, kFields[i]));
  }
  // All 31 positions were read, so end_array must now find the array's end.
  return r.end_array();
}

DecodeStatus read_row(TextPullReader& r, Row& row) {
  LP_TRY(ValueKind kind, r.peek());
  if (kind == ValueKind::kObject) {
    LP_TRY_STATUS(read_object(r, row));
  } else if (kind == ValueKind::kArray) {
    LP_TRY_STATUS(read_array(r, row));
  } else {
    return wrong_kind(r, "struct NormalizedImportRow");
  }
  // Runs after either form, so trailing text is rejected for objects and arrays alike.
  return r.finish();
}

// The member name as JsonWriter writes it: the table's names need no escape.
void append_name(std::string& out, std::string_view key, bool first) {
  if (!first) out.push_back(',');
  out.push_back('"');
  out.append(key);
  out.append("\":");
}

void append_optional(std::string& out, const std::optional<std::string>& value) {
  if (value) {
    json::append_json_string(out, *value);
  } else {
    out.append("null");
  }
}

}  // namespace

// Written straight into one string, byte for byte what JsonWriter writes: prepare writes one
// for every row of a file, and the writer's checks per member cost more than the text itself.
std::string serialize_normalized_import_row(const NormalizedImportRow& row) {
  std::string out;
  out.reserve(1024);
  out.push_back('{');
  bool first = true;
  for (const Field& f : kFields) {
    append_name(out, f.key, first);
    first = false;
    switch (f.kind) {
      // Every entry is written, absent values as null, so the output always has all 31 members and
      // reads back through the object path.
      case Kind::kText: json::append_json_string(out, row.*f.text); break;
      case Kind::kOptionalText: append_optional(out, row.*f.optional_text); break;
      case Kind::kBoolean: out.append(row.*f.flag ? "true" : "false"); break;
      case Kind::kTags:
        out.push_back('[');
        for (std::size_t i = 0; i < row.tags.size(); ++i) {
          if (i > 0) out.push_back(',');
          json::append_json_string(out, row.tags[i]);
        }
        out.push_back(']');
        break;
      case Kind::kOptionalInteger:
        if (row.payment_terms_days) {
          // std::to_string writes the integer in plain decimal, which the reader accepts as an
          // i64.
          out.append(std::to_string(*row.payment_terms_days));
        } else {
          out.append("null");
        }
        break;
      case Kind::kCustomFields:
        out.push_back('{');
        // Pairs are written in vector order, and since the reader keeps a repeated key in its
        // first place, reading the output back gives the same order.
        for (std::size_t i = 0; i < row.custom_fields.size(); ++i) {
          if (i > 0) out.push_back(',');
          json::append_json_string(out, row.custom_fields[i].first);
          out.push_back(':');
          json::append_json_string(out, row.custom_fields[i].second);
        }
        out.push_back('}');
        break;
    }
  }
  out.push_back('}');
  return out;
}

void write_normalized_import_row(json::JsonWriter& w, const NormalizedImportRow& row) {
  // The text is already complete JSON and goes in as one raw value.
  w.raw(serialize_normalized_import_row(row));
}

std::expected<NormalizedImportRow, std::string> parse_normalized_import_row(std::string_view text) {
  TextPullReader reader(text, kDeepestLevel);
  NormalizedImportRow row;
  // On failure the payload is dropped and only the message and position come back.
  if (auto read = read_row(reader, row); !read) return std::unexpected(read.error() + reader.position_suffix());
  return row;
}

}  // namespace lumapost::imports
