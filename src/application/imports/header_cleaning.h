// Header cleaning, the import fields' aliases, the suggested mapping and the raw row: pure
// functions over one header row and one record, run before staging takes the database lock.
//
//   clean_import_headers({"Phone", "phone", "", "PHONE"}) -> {"Phone", "phone (2)", "Column 3", "PHONE (3)"}
//
// Thread-safety: pure functions over constant data.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "application/imports/import_records.h"
#include "domain/app_error.h"

namespace lumapost::imports {

inline constexpr const char* kHeaderTooLong = "an import header is too long";
inline constexpr std::size_t kMaxHeaderCharacters = 200;

// Per header at 0-based position i: leading U+FEFF characters removed, Unicode white space
// trimmed; more than 200 characters fails with Import kHeaderTooLong; empty becomes
// "Column {i+1}". The n-th header (n >= 2) of one lower-cased name (full Unicode lower-casing)
// gets " (n)" appended. A numbered name can equal another header ("Phone (2)", "Phone",
// "Phone"): then n is raised, and a header kept as it was that equals an earlier cleaned one is
// numbered, until every cleaned header is unique in the row under lower-casing, so a raw row
// never loses a column.
[[nodiscard]] Result<std::vector<std::string>> clean_import_headers(std::span<const std::string> headers);

// One import field and the lower-case header texts suggested for it.
struct ImportFieldAliases {
  std::string_view field_key;
  std::span<const std::string_view> aliases;
};

// The 27 import fields in their fixed order, with their aliases.
std::span<const ImportFieldAliases> import_field_aliases();

// For each field in table order, the first header in column order whose trimmed, lower-cased
// text equals one of its aliases; fields without one are left out. Never fails.
TextPairs suggest_import_mapping(std::span<const std::string> cleaned_headers);

// Each header in column order to the cell at its position, or "" when the record is shorter;
// cells beyond the last header are dropped.
TextPairs build_raw_import_row(std::span<const std::string> cleaned_headers, std::span<const std::string> cells);

}  // namespace lumapost::imports
