// NormalizedImportRow: one staged row, typed and cleaned for writing as a contact, and its one
// stored JSON form (import_rows.normalized_json).
//
// Writing: one compact object with the 31 members in field order, absent optional texts as
// null, through json::JsonWriter (only the escapes JSON requires; non-ASCII as UTF-8 bytes).
//
// Reading is strict, in the JSON reader's words, each text ending " at line L column C":
// - an object (members in any order; keys compared exactly; other members skipped but still
//   well-formed) or an array of the values in field order, which may end before `requiredError`
//   or before `customFields`; anything else: "invalid type: ..., expected struct NormalizedImportRow";
// - a key met twice: "duplicate field `phone`", before its value is read; inside `customFields`
//   a repeated key keeps its last value;
// - types are strict (null only for the optional texts and `paymentTermsDays`, an i64 integer
//   there): "invalid type: null, expected a sequence";
// - after the object, the first required key missing in field order: "missing field `firstName`";
// - 127 nested levels are read, the 128th (the outer value is level 1) fails with
//   "recursion limit exceeded"; anything but white space after the value: "trailing characters".
//
// Thread-safety: plain value and pure functions.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application/imports/import_records.h"
#include "infrastructure/json/json_writer.h"

namespace lumapost::imports {

struct NormalizedImportRow {
  std::string first_name;
  std::string last_name;
  std::string display_name;
  bool display_name_custom = false;
  std::string phone;             // "+" and digits, or "" when the row has none
  std::string normalized_phone;  // the same text
  std::optional<std::string> country_calling_code;
  std::optional<std::string> email;
  std::optional<std::string> company;
  std::optional<std::string> job_title;
  std::vector<std::string> tags;
  std::optional<std::string> note;
  std::optional<std::string> address;
  std::optional<std::string> postcode;
  std::optional<std::string> country_name;
  std::optional<std::string> country_code;
  std::optional<std::string> birthday;
  std::optional<std::string> language_name;
  std::optional<std::string> language_code;
  std::string currency_code = "MYR";
  std::optional<std::string> tax_number;
  std::optional<std::string> lead_source;
  std::string consent_state = "unknown";
  std::optional<std::string> contact_type;
  std::optional<std::string> telegram_username;
  std::optional<std::string> telegram_user_id;
  std::optional<std::int64_t> payment_terms_days;
  bool is_incomplete = false;
  std::string lifecycle_state = "active";
  std::optional<std::string> required_error;  // "PHONE_REQUIRED" when the row has no phone
  TextPairs custom_fields;                    // field key (no "custom:") to trimmed text

  bool operator==(const NormalizedImportRow&) const = default;
};

inline constexpr std::size_t kNormalizedRowFields = 31;

void write_normalized_import_row(json::JsonWriter& w, const NormalizedImportRow& row);
std::string serialize_normalized_import_row(const NormalizedImportRow& row);

// The record, or the reader's message with its position.
[[nodiscard]] std::expected<NormalizedImportRow, std::string> parse_normalized_import_row(std::string_view text);

}  // namespace lumapost::imports
