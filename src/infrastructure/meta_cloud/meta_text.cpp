#include "infrastructure/meta_cloud/meta_text.h"

#include <algorithm>
#include <cstdint>

namespace lumapost::meta {
namespace {

// Decodes one code point at `at`, advancing it; an invalid sequence yields U+FFFD for one byte.
char32_t next_code_point(std::string_view text, std::size_t& at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || at + length > text.size()) {
    ++at;
    return U'\uFFFD';
  }
  char32_t cp = length == 1 ? lead : lead & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) {
      ++at;
      return U'\uFFFD';
    }
    cp = (cp << 6) | (byte(at + i) & 0x3F);
  }
  at += length;
  return cp;
}

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

std::size_t count_code_points(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) next_code_point(text, at);
  return count;
}

std::string_view first_code_points(std::string_view text, std::size_t limit) {
  std::size_t at = 0;
  for (std::size_t kept = 0; kept < limit && at < text.size(); ++kept) next_code_point(text, at);
  return text.substr(0, at);
}

std::string_view trim_unicode(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool seen = false;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t start = at;
    char32_t c = next_code_point(text, at);
    if (is_unicode_space(c)) continue;
    if (!seen) begin = start;
    seen = true;
    end = at;
  }
  return seen ? text.substr(begin, end - begin) : std::string_view{};
}

bool has_control_character(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    char32_t c = next_code_point(text, at);
    if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) return true;
  }
  return false;
}

bool is_ascii_digits(std::string_view text, std::size_t min, std::size_t max) {
  return text.size() >= min && text.size() <= max &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string ascii_uppercase_copy(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

Status check_meta_id(std::string_view id, std::string_view label) {
  if (is_ascii_digits(id, 5, 32)) return {};
  return fail(AppError::validation("the Meta " + std::string(label) + " ID must contain 5 to 32 digits"));
}

bool is_meta_template_name(std::string_view name) {
  std::string_view trimmed = trim_unicode(name);
  return !trimmed.empty() && trimmed.size() <= 512 && std::all_of(trimmed.begin(), trimmed.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

Status check_meta_template_name(std::string_view name) {
  if (is_meta_template_name(name)) return {};
  return fail(AppError::validation("the Meta template name must use lowercase letters, numbers, and underscores"));
}

}  // namespace lumapost::meta
