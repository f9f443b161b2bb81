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

enum class Kind { kText, kOptionalText, kBoolean, kTags, kOptionalInteger, kCustomFields };

struct Field {
  std::string_view key;
  Kind kind;
  bool required;
  std::string Row::* text = nullptr;
  std::optional<std::string> Row::* optional_text = nullptr;
  bool Row::* flag = nullptr;
};

constexpr Field text(std::string_view key, std::string Row::* member) { return {key, Kind::kText, true, member}; }
constexpr Field optional(std::string_view key, std::optional<std::string> Row::* member) {
  return {key, Kind::kOptionalText, false, nullptr, member};
}
constexpr Field flag(std::string_view key, bool Row::* member) {
  return {key, Kind::kBoolean, true, nullptr, nullptr, member};
}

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

std::optional<std::size_t> field_index(std::string_view key) {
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

DecodeStatus wrong_kind(TextPullReader& r, std::string_view expected) {
  LP_TRY(json::Value found, r.read_scalar());
  return json::invalid_type(found, expected, false);
}

DecodeStatus read_tags(TextPullReader& r, std::vector<std::string>& out) {
  LP_TRY(ValueKind kind, r.peek());
  if (kind != ValueKind::kArray) return wrong_kind(r, "a sequence");
  LP_TRY_STATUS(r.begin_array());
  std::vector<std::string> tags;
  for (;;) {
    LP_TRY(bool more, r.next_element());
    if (!more) break;
    LP_TRY_STATUS(read_scalar_into(r, tags.emplace_back()));
  }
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
    case Kind::kText: return read_scalar_into(r, row.*f.text);
    case Kind::kOptionalText: return read_scalar_into(r, row.*f.optional_text);
    case Kind::kBoolean: return read_scalar_into(r, row.*f.flag);
    case Kind::kTags: return read_tags(r, row.tags);
    case Kind::kOptionalInteger: return read_scalar_into(r, row.payment_terms_days);
    case Kind::kCustomFields: return read_custom_fields(r, row.custom_fields);
  }
  return {};
}

DecodeStatus read_object(TextPullReader& r, Row& row) {
  LP_TRY_STATUS(r.begin_object());
  std::bitset<kNormalizedRowFields> met;
  std::string key;
  for (;;) {
    LP_TRY(bool more, r.next_member(key));
    if (!more) break;
    const std::optional<std::size_t> index = field_index(key);
    if (!index) {
      LP_TRY_STATUS(r.skip_value());
      continue;
    }
    if (met.test(*index)) return json::duplicate_field(key);
    met.set(*index);
    LP_TRY_STATUS(read_field(r, row, kFields[*index]));
  }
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
      if (i >= kShortestArray) return {};
      return json::invalid_length(i, json::struct_with_elements(kRecordName, kFields.size()));
    }
    LP_TRY_STATUS(read_field(r, row, kFields[i]));
  }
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
  return r.finish();
}

void write_optional(json::JsonWriter& w, std::string_view key, const std::optional<std::string>& value) {
  w.key(key).value(value);
}

}  // namespace

void write_normalized_import_row(json::JsonWriter& w, const NormalizedImportRow& row) {
  w.begin_object();
  for (const Field& f : kFields) {
    switch (f.kind) {
      case Kind::kText: w.key(f.key).value(row.*f.text); break;
      case Kind::kOptionalText: write_optional(w, f.key, row.*f.optional_text); break;
      case Kind::kBoolean: w.key(f.key).value(row.*f.flag); break;
      case Kind::kTags:
        w.key(f.key).begin_array();
        for (const std::string& tag : row.tags) w.value(tag);
        w.end_array();
        break;
      case Kind::kOptionalInteger: w.key(f.key).value(row.payment_terms_days); break;
      case Kind::kCustomFields:
        w.key(f.key).begin_object();
        for (const auto& [name, value] : row.custom_fields) w.key(name).value(value);
        w.end_object();
        break;
    }
  }
  w.end_object();
}

std::string serialize_normalized_import_row(const NormalizedImportRow& row) {
  json::JsonWriter w;
  write_normalized_import_row(w, row);
  return std::move(w).take();
}

std::expected<NormalizedImportRow, std::string> parse_normalized_import_row(std::string_view text) {
  TextPullReader reader(text, kDeepestLevel);
  NormalizedImportRow row;
  if (auto read = read_row(reader, row); !read) return std::unexpected(read.error() + reader.position_suffix());
  return row;
}

}  // namespace lumapost::imports
