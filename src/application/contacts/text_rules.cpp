#include "application/contacts/text_rules.h"

#include <array>

namespace lumapost::contacts {
namespace {

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::size_t white_space_length_at_start(std::string_view text) {
  if (text.empty()) return 0;
  const auto c = static_cast<unsigned char>(text[0]);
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
    return 3;
  }
  return 0;
}

namespace {

std::size_t trailing_space_length(std::string_view text) {
  for (std::size_t n = 1; n <= 3 && n <= text.size(); ++n) {
    const auto tail = text.substr(text.size() - n);
    if (white_space_length_at_start(tail) == n) return n;
  }
  return 0;
}

}  // namespace

std::string to_ascii_lowercase_owned(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string to_ascii_uppercase_owned(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool is_not_two_letter_code(std::string_view text) {
  return !(text.size() == 2 && is_ascii_letter(text[0]) && is_ascii_letter(text[1]));
}

std::string trim_text(std::string_view text) {
  while (const std::size_t n = white_space_length_at_start(text)) text.remove_prefix(n);
  while (const std::size_t n = trailing_space_length(text)) text.remove_suffix(n);
  return std::string(text);
}

std::size_t count_characters(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

}  // namespace lumapost::contacts
