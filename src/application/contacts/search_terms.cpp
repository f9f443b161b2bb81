#include "application/contacts/search_terms.h"

#include "application/contacts/text_rules.h"

namespace lumapost::contacts {

std::vector<std::string> split_search_terms(std::string_view text) {
  std::vector<std::string> terms;
  std::string current;
  const auto flush = [&] {
    std::string term = trim_text(current);
    if (!term.empty()) terms.push_back(std::move(term));
    current.clear();
  };
  for (const char c : text) {
    if (c == ' ' || (c >= '\t' && c <= '\r')) {
      flush();
    } else {
      current.push_back(c);
    }
  }
  flush();
  return terms;
}

std::string fts_prefix_query(const std::vector<std::string>& terms) {
  std::string query;
  for (const auto& term : terms) {
    if (!query.empty()) query.push_back(' ');
    query.push_back('"');
    for (const char c : term) {
      if (c == '"') query.push_back('"');
      query.push_back(c);
    }
    query += "\"*";
  }
  return query;
}

std::string escape_like(std::string_view text) {
  std::string out;
  for (const char c : text) {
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
