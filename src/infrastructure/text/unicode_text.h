// Unicode rules that need the Unicode tables (ICU): full lower-casing and UTF-8 well-formedness.
// The rules that need no tables are in text_rules.h.
//
// Thread-safety: pure functions.
#pragma once

#include <string>
#include <string_view>

namespace lumapost {

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or truncated sequences).
bool is_well_formed_utf8(std::string_view text);

// `text` under the full Unicode lower-case mapping, locale-independent ("İ" becomes "i̇", "ΣΑ"
// becomes "σα"). REQUIRES: well-formed UTF-8; ill-formed bytes become U+FFFD.
std::string unicode_lowercase(std::string_view text);

}  // namespace lumapost
