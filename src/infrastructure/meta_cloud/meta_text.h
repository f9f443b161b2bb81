// Text rules of the Meta Cloud client: character counts in Unicode code points, Unicode white
// space trimming, control characters, digit identifiers and template names.
//
// Thread-safety: pure functions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "domain/app_error.h"

namespace lumapost::meta {

// Number of code points in UTF-8 text; a byte that does not start a valid sequence counts as one.
std::size_t count_code_points(std::string_view text);
// The first `limit` code points of `text`.
std::string_view first_code_points(std::string_view text, std::size_t limit);
// `text` without Unicode white space at either end.
std::string_view trim_unicode(std::string_view text);
// True when `text` holds a code point U+0000-U+001F or U+007F-U+009F.
bool has_control_character(std::string_view text);
// True when `text` is `min` to `max` ASCII digits, nothing trimmed.
bool is_ascii_digits(std::string_view text, std::size_t min, std::size_t max);
// `text` with a-z turned into A-Z, every other byte unchanged.
std::string ascii_uppercase_copy(std::string_view text);

// A Meta identifier (WABA, phone number, app, template): 5 to 32 ASCII digits, else
// VALIDATION_ERROR "the Meta <label> ID must contain 5 to 32 digits".
[[nodiscard]] Status check_meta_id(std::string_view id, std::string_view label);

// True when the trimmed name is 1 to 512 bytes of a-z, 0-9 and '_'.
bool is_meta_template_name(std::string_view name);
// VALIDATION_ERROR "the Meta template name must use lowercase letters, numbers, and underscores".
[[nodiscard]] Status check_meta_template_name(std::string_view name);

}  // namespace lumapost::meta
