// Small text rules shared by the contact editor, the import normaliser and contact sync, so a
// contact typed by hand and one imported obey the same checks.
//
// Thread-safety: pure functions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumapost::contacts {

// Copies of `text` with only the ASCII letters changed; every other byte stays as it is.
std::string to_ascii_lowercase_owned(std::string_view text);
std::string to_ascii_uppercase_owned(std::string_view text);

// False exactly when `text` is two bytes long and both are ASCII letters (either case).
bool is_not_two_letter_code(std::string_view text);

// `text` without Unicode white space at both ends (ASCII blanks, NBSP and the U+2000 spaces).
std::string trim_text(std::string_view text);

// The length in bytes of the Unicode white-space character `text` starts with (the set
// `trim_text` removes), or 0 when it starts with none.
std::size_t white_space_length_at_start(std::string_view text);

// Number of Unicode scalar values in UTF-8 `text` (continuation bytes are not counted).
std::size_t count_characters(std::string_view text);

}  // namespace lumapost::contacts
