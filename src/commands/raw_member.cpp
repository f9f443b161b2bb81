/*
 * Scans a JSON object's text by hand to return the raw text of one top-level member's value,
 * without building a tree. raw_member_text walks the top-level keys and values in turn, using
 * skip_string and skip_value to step over strings and nested content, and key_name to resolve
 * escapes in each key before comparing it.
 */
#include "commands/raw_member.h"

#include <cstddef>
#include <string>

#include "infrastructure/json/plain_reader.h"

namespace lumapost {
namespace {

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skip_space(std::string_view t, std::size_t i) {
  while (i < t.size() && is_json_space(t[i])) ++i;
  return i;
}

// `i` is at the opening quote; returns the index past the closing one.
std::size_t skip_string(std::string_view t, std::size_t i) {
  for (++i; i < t.size(); ++i) {
    // A backslash skips the character after it, so an escaped quote never ends the string.
    if (t[i] == '\\') {
      ++i;
    } else if (t[i] == '"') {
      return i + 1;
    }
  }
  return t.size();
}

std::size_t skip_value(std::string_view t, std::size_t i) {
  if (i >= t.size()) return i;
  if (t[i] == '"') return skip_string(t, i);
  if (t[i] != '{' && t[i] != '[') {
    while (i < t.size() && !is_json_space(t[i]) && t[i] != ',' && t[i] != '}' && t[i] != ']') ++i;
    return i;
  }
  int depth = 0;
  while (i < t.size()) {
    const char c = t[i];
    // Strings are skipped whole, so brackets inside string text do not change the depth.
    if (c == '"') {
      i = skip_string(t, i);
      continue;
    }
    if (c == '{' || c == '[') ++depth;
    if ((c == '}' || c == ']') && --depth == 0) return i + 1;
    ++i;
  }
  return i;
}

// The key's text with its escapes resolved ("pref\u0065rences" names "preferences").
std::optional<std::string> key_name(std::string_view quoted) {
  auto parsed = json::read_json(quoted);
  if (!parsed || !parsed->is_string()) return std::nullopt;
  return parsed->get<std::string>();
}

}  // namespace

std::optional<std::string_view> raw_member_text(std::string_view t, std::string_view key) {
  std::size_t i = skip_space(t, 0);
  if (i >= t.size() || t[i] != '{') return std::nullopt;
  std::optional<std::string_view> found;
  i = skip_space(t, i + 1);
  while (i < t.size() && t[i] == '"') {
    const std::size_t key_end = skip_string(t, i);
    const auto name = key_name(t.substr(i, key_end - i));
    i = skip_space(t, key_end);
    if (i >= t.size() || t[i] != ':') return std::nullopt;
    const std::size_t value_begin = skip_space(t, i + 1);
    const std::size_t value_end = skip_value(t, value_begin);
    // Scanning goes on after a match and overwrites found, so a repeated key yields its last
    // value.
    if (name && *name == key) found = t.substr(value_begin, value_end - value_begin);
    i = skip_space(t, value_end);
    // Without a comma the object is taken as ended; the closing brace is not checked.
    if (i >= t.size() || t[i] != ',') break;
    i = skip_space(t, i + 1);
  }
  return found;
}

}  // namespace lumapost
