// The JSON value an import stores for one custom field, from the row's text and the field's type:
//   text          any text                                   -> "text"
//   date          YYYY-MM-DD naming a real date, nothing after -> "2024-02-29"
//   number        a decimal number, no white space, finite    -> 12.0 (shortest form)
//   boolean       1/yes/true, 0/no/false (ASCII case ignored)  -> true / false
//   single_select exactly one option                           -> "A"
//   multi_select  parts split at '|' and ';', trimmed, blanks dropped, each an option -> ["A","B"]
// A text that does not fit fails with Validation naming the field key ("custom field tier
// requires a number"); an unreadable options list is Internal with the reader's text.
//
// Thread-safety: pure function.
#pragma once

#include <string>
#include <string_view>

#include "domain/app_error.h"

namespace lumapost::imports {

// The compact JSON text of the value.
[[nodiscard]] Result<std::string> custom_field_value_json(std::string_view field_key, std::string_view field_type,
                                                          std::string_view options_json, std::string_view text);

}  // namespace lumapost::imports
