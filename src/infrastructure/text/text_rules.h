// The text rules every module shares: Unicode white-space trimming, code-point counts, control
// characters, ASCII case and membership of a fixed vocabulary. They need no Unicode tables
// (unicode_text.h holds the rules that do).
//
// The white space is the Unicode White_Space set: U+0009-U+000D, U+0020, U+0085, U+00A0, U+1680,
// U+2000-U+200A, U+2028, U+2029, U+202F, U+205F and U+3000. Every text reaching these rules has
// been checked as UTF-8 by the JSON reader, the database layer or the import readers; on ill-formed
// bytes the rules still stay within the text and never fail.
//
// Thread-safety: pure functions.
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <ranges>
#include <string>
#include <string_view>

namespace lumapost {

// `text` without Unicode white space at either end, as a view into `text`.
std::string_view trim_unicode(std::string_view text);
// The same trimmed text as a string of its own.
std::string trim_text(std::string_view text);
// The length in bytes of the white-space character `text` starts with, or 0 when it starts with
// none.
std::size_t white_space_length_at_start(std::string_view text);

// `text` without the ASCII blanks (space, \t, \n, \v, \f, \r) at either end, as a view into it.
std::string_view trim_ascii_blanks(std::string_view text);
// True when `text` is empty or holds nothing but ASCII blanks.
bool is_ascii_blank(std::string_view text);

// Number of code points in UTF-8 `text`: the bytes that are not continuation bytes.
std::size_t count_code_points(std::string_view text);
// The first `limit` code points of `text` (all of it when it has fewer); a byte that does not
// start a valid sequence is one code point.
std::string_view first_code_points(std::string_view text, std::size_t limit);
// True when `text` holds a code point U+0000-U+001F or U+007F-U+009F.
bool has_control_character(std::string_view text);

// Copies of `text` with a-z turned into A-Z (or A-Z into a-z), every other byte unchanged.
std::string ascii_uppercase(std::string_view text);
std::string ascii_lowercase(std::string_view text);
// `c` with A-Z turned into a-z, every other byte unchanged.
constexpr char ascii_lowercase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// True iff `word` equals one of `words` exactly: no trimming, no case folding ("Keep" is not
// "keep"). `words` is any range of texts (an array of the vocabulary, a list of names).
//
//   if (!is_one_of(kReviewStatuses, status)) return fail(...);
template <std::ranges::input_range Words>
bool is_one_of(const Words& words, std::string_view word) {
  return std::ranges::find(words, word) != std::ranges::end(words);
}
inline bool is_one_of(std::initializer_list<std::string_view> words, std::string_view word) {
  return std::ranges::find(words, word) != words.end();
}

}  // namespace lumapost
