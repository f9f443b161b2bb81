/*
 * Turns user search text into FTS5 and LIKE parameter strings. Text is split into terms, each term
 * is quoted as a prefix phrase for the full-text query, and escape_like prepares substring
 * patterns. Every function works byte by byte, so UTF-8 multi-byte sequences pass through
 * unchanged.
 */
#include "application/contacts/search_terms.h"

#include "infrastructure/text/text_rules.h"

namespace lumapost::contacts {

std::string blank_control_characters(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Only bytes 0x00 to 0x1F change; DEL and every byte from 0x80 up are kept.
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  return out;
}

std::vector<std::string> split_search_terms(std::string_view text) {
  std::vector<std::string> terms;
  std::string current;
  const auto flush = [&] {
    // trim_text drops any remaining outer whitespace, and a piece left empty is not added.
    std::string term = trim_text(current);
    if (!term.empty()) terms.push_back(std::move(term));
    current.clear();
  };
  for (const char c : text) {
    // Example: "ann\t lee" gives the terms "ann" and "lee".
    if (c == ' ' || static_cast<unsigned char>(c) < 0x20) {
      flush();
    } else {
      current.push_back(c);
    }
  }
  flush();
  return terms;
}

std::string fts_phrase(std::string_view text) {
  std::string phrase(1, '"');
  for (const char c : text) {
    // Doubling a quote keeps it inside the phrase, so a"b becomes "a""b".
    if (c == '"') phrase.push_back('"');
    phrase.push_back(c);
  }
  phrase.push_back('"');
  return phrase;
}

// No terms give an empty string. Example: the terms jo and ann give "jo"* "ann"*.
std::string fts_prefix_query(const std::vector<std::string>& terms) {
  std::string query;
  for (const auto& term : terms) {
    if (!query.empty()) query.push_back(' ');
    query += fts_phrase(term);
    query.push_back('*');
  }
  return query;
}

std::string escape_like(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // Example: 50%_off becomes 50\%\_off.
    if (c == '\\' || c == '%' || c == '_') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

std::string like_contains_pattern(std::string_view text) {
  std::string pattern(1, '%');
  pattern += escape_like(text);
  pattern.push_back('%');
  return pattern;
}

}  // namespace lumapost::contacts
