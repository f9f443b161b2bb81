/*
 * Implements table-free UTF-8 text rules. White space is found by matching fixed byte sequences at
 * the start of a text, and trailing white space by testing the last one to three bytes with the
 * same matcher. Code points are decoded leniently, one at a time, so any ill-formed byte counts as
 * one U+FFFD and no rule reads past the text.
 */
#include "infrastructure/text/text_rules.h"

#include <algorithm>
#include <array>

namespace lumapost {
namespace {

constexpr std::string_view kAsciiBlanks = " \t\n\v\f\r";

// Decodes one code point at `at`, advancing it; an invalid sequence yields U+FFFD for one byte.
char32_t next_code_point(std::string_view text, std::size_t& at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  // The lead byte gives the length (0xxxxxxx 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4); a
  // continuation byte or any other lead gives 0. Overlong forms and surrogates are not rejected.
  std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || at + length > text.size()) {
    ++at;
    return U'\uFFFD';
  }
  // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four. For
  // C3 A9, (0x03 << 6) | 0x29 = U+00E9.
  char32_t cp = length == 1 ? lead : lead & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) {
      // Only one byte is consumed, so the offending byte is examined again as a possible lead.
      ++at;
      return U'\uFFFD';
    }
    cp = (cp << 6) | (byte(at + i) & 0x3F);
  }
  at += length;
  return cp;
}

std::size_t trailing_space_length(std::string_view text) {
  // The longest white-space character here is three bytes, and the tail must be exactly one such
  // character: for "a\xC2\xA0", n=1 gives 0, n=2 gives 2.
  for (std::size_t n = 1; n <= 3 && n <= text.size(); ++n) {
    const auto tail = text.substr(text.size() - n);
    if (white_space_length_at_start(tail) == n) return n;
  }
  return 0;
}

std::string with_ascii_case(std::string_view text, char from, char to) {
  std::string out(text);
  for (char& c : out) {
    // from..from+25 covers the 26 contiguous ASCII letters.
    if (c >= from && c <= from + 25) c = static_cast<char>(c - from + to);
  }
  return out;
}

}  // namespace

std::size_t white_space_length_at_start(std::string_view text) {
  if (text.empty()) return 0;
  const auto c = static_cast<unsigned char>(text[0]);
  // '\t'..'\r' covers 0x09 to 0x0D.
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  static constexpr std::array<std::string_view, 8> kMultiByte = {
      "\xC2\xA0", "\xC2\x85", "\xE1\x9A\x80", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
      "\xE3\x80\x80"};
  for (const auto space : kMultiByte) {
    if (text.starts_with(space)) return space.size();
  }
  // U+2000 to U+200A.
  if (text.size() >= 3 && c == 0xE2 && static_cast<unsigned char>(text[1]) == 0x80 &&
      static_cast<unsigned char>(text[2]) <= 0x8A) {
    // This range is tested by its third byte instead of being listed in the table.
    return 3;
  }
  return 0;
}

// Leading white space is removed first, then trailing, each until none is left; the result views
// the caller's buffer, which must outlive it.
std::string_view trim_unicode(std::string_view text) {
  while (const std::size_t n = white_space_length_at_start(text)) text.remove_prefix(n);
  while (const std::size_t n = trailing_space_length(text)) text.remove_suffix(n);
  return text;
}

std::string trim_text(std::string_view text) { return std::string(trim_unicode(text)); }

std::string_view trim_ascii_blanks(std::string_view text) {
  const auto first = text.find_first_not_of(kAsciiBlanks);
  if (first == std::string_view::npos) return {};
  // find_last_not_of cannot fail here, because a non-blank byte was found.
  return text.substr(first, text.find_last_not_of(kAsciiBlanks) - first + 1);
}

bool is_ascii_blank(std::string_view text) { return text.find_first_not_of(kAsciiBlanks) == std::string_view::npos; }

std::size_t count_code_points(std::string_view text) {
  return static_cast<std::size_t>(
      std::ranges::count_if(text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string_view first_code_points(std::string_view text, std::size_t limit) {
  std::size_t at = 0;
  // The cut always falls after a whole decoded sequence or a single invalid byte.
  for (std::size_t kept = 0; kept < limit && at < text.size(); ++kept) next_code_point(text, at);
  return text.substr(0, at);
}

bool has_control_character(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const char32_t c = next_code_point(text, at);
    // Decoding is needed because C1 controls are two bytes (C2 80 to C2 9F); U+FFFD from bad bytes
    // is not a control.
    if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) return true;
  }
  return false;
}

std::string ascii_uppercase(std::string_view text) { return with_ascii_case(text, 'a', 'A'); }
std::string ascii_lowercase(std::string_view text) { return with_ascii_case(text, 'A', 'a'); }

}  // namespace lumapost
