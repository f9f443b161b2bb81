#include "application/templates/template_variables.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "infrastructure/text/text_rules.h"

namespace lumapost::templates {
namespace {

constexpr std::size_t kMaxNameLength = 80;

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_name_char(char c) { return is_ascii_letter(c) || is_ascii_digit(c) || c == '_' || c == '.'; }

std::size_t skip_white_space(std::string_view body, std::size_t at) {
  while (const std::size_t n = white_space_length_at_start(body.substr(at))) at += n;
  return at;
}

// The length of the name or number starting at `at`, or 0. Both are taken as long as they can
// be: a shorter take would leave a name character or digit in front of the closing braces, so
// a longer variable never matches as a shorter one.
std::size_t variable_length(std::string_view body, std::size_t at) {
  if (at >= body.size()) return 0;
  std::size_t end = at;
  if (is_ascii_letter(body[at])) {
    while (end < body.size() && end - at < kMaxNameLength && is_name_char(body[end])) ++end;
  } else if (body[at] >= '1' && body[at] <= '9') {
    ++end;
    if (end < body.size() && is_ascii_digit(body[end])) ++end;
  }
  return end - at;
}

// The placeholder that starts exactly at `at`, if any.
std::optional<Placeholder> placeholder_at(std::string_view body, std::size_t at) {
  if (body.substr(at, 2) != "{{") return std::nullopt;
  const std::size_t start = skip_white_space(body, at + 2);
  const std::size_t length = variable_length(body, start);
  if (length == 0) return std::nullopt;
  const std::size_t close = skip_white_space(body, start + length);
  if (body.substr(close, 2) != "}}") return std::nullopt;
  return Placeholder{at, close + 2, body.substr(start, length)};
}

}  // namespace

std::vector<Placeholder> find_template_placeholders(std::string_view body) {
  std::vector<Placeholder> found;
  for (std::size_t at = 0; at < body.size();) {
    if (auto p = placeholder_at(body, at)) {
      found.push_back(*p);
      at = p->end;
    } else {
      ++at;
    }
  }
  return found;
}

Result<std::vector<std::string>> extract_template_variables(std::string_view body) {
  const std::vector<Placeholder> placeholders = find_template_placeholders(body);

  // Braces are judged on the text without its placeholders, so that braces on either side of
  // a removed placeholder count as neighbours: "{{{a}}{" leaves "{{".
  std::string rest;
  std::size_t from = 0;
  for (const Placeholder& p : placeholders) {
    rest.append(body.substr(from, p.begin - from));
    from = p.end;
  }
  rest.append(body.substr(from));
  if (rest.find("{{") != std::string::npos || rest.find("}}") != std::string::npos) {
    return fail(AppError::validation(std::string(kTemplateVariableSyntax)));
  }

  std::vector<std::string> variables;
  for (const Placeholder& p : placeholders) {
    std::string variable = ascii_lowercase(p.variable);
    if (std::find(variables.begin(), variables.end(), variable) == variables.end()) {
      variables.push_back(std::move(variable));
    }
  }
  return variables;
}

}  // namespace lumapost::templates
