// The row normaliser: one staged row and the column mapping become a NormalizedImportRow, or
// the one error code (an UPPER_SNAKE text such as "INVALID_PHONE") of the first rule the row
// breaks. Rules run in a fixed order, so a row with several faults always gets the same code:
// names, phone, e-mail, company, job title, note, address, postcode, country, birthday,
// language, currency, tax number, lead source, consent, contact type, Telegram user name and
// id, payment terms, incomplete flag, lifecycle, tags, custom fields, display name and its flag.
//
// A row without a phone is no error here: it is normalised with `requiredError`
// "PHONE_REQUIRED", empty phones and `isIncomplete` true. Pure: no database, no I/O; "today"
// comes from the caller (the UTC date of its clock).
//
//   normalize_import_row({{"Name", "Mary Ann Smith"}}, {{"display_name", "Name"}}, today)
//     -> firstName "Mary", lastName "Ann Smith", displayNameCustom false
//
// Thread-safety: pure functions.
#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "application/imports/import_records.h"
#include "application/imports/normalized_row.h"

namespace lumapost::imports {

// The row's error code when it cannot be imported.
using RowErrorCode = std::string_view;

[[nodiscard]] std::expected<NormalizedImportRow, RowErrorCode> normalize_import_row(const TextMap& raw,
                                                                                     const TextMap& mapping,
                                                                                     std::chrono::year_month_day today);

// The trimmed cell of the header that `field_key` is mapped to; "" when unmapped or absent.
std::string mapped_cell_value(const TextMap& mapping, const TextMap& raw, std::string_view field_key);

// Absent (nullopt) for "", too long (the error) above `max_characters`, else the text.
struct TextTooLong {};
[[nodiscard]] std::expected<std::optional<std::string>, TextTooLong> limit_optional_text(std::string text,
                                                                                         std::size_t max_characters);

// Trimmed and ASCII-lower-cased: "1", "true", "yes" are true, "0", "false", "no" false, "" no
// value; anything else "INVALID_BOOLEAN".
[[nodiscard]] std::expected<std::optional<bool>, RowErrorCode> parse_import_boolean(std::string_view text);

// Today's date in UTC for a clock reading in milliseconds.
std::chrono::year_month_day utc_date_of(std::int64_t now_ms);

}  // namespace lumapost::imports
