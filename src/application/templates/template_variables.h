// Placeholders in template bodies: the one syntax every body, preview and campaign text follows.
//
// A placeholder is "{{", optional Unicode white space, a variable, optional white space, "}}".
// The variable is a name (an ASCII letter, then up to 79 ASCII letters, digits, '_' or '.') or
// a number from 1 to 99 without a leading zero. Variables compare with their ASCII letters
// lower-cased, so {{First_Name}}, {{ FIRST_NAME }} and {{first_name}} are one variable.
//
//   extract_template_variables("Hi {{Name}}, order {{ 2 }} for {{name}}")  // {"name", "2"}
//   extract_template_variables("{{first name}}")  // validation error
//
// Thread-safety: pure function.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "domain/app_error.h"

namespace lumapost::templates {

inline constexpr std::string_view kTemplateVariableSyntax = "template variables must use {{field_name}} syntax";

// One placeholder of a body: its bytes [begin, end) and the variable as written (letter case
// kept, no braces or white space).
struct Placeholder {
  std::size_t begin;
  std::size_t end;  // one past the closing braces
  std::string_view variable;
};

// Every placeholder of `body`, leftmost first and without overlap; leftover braces are not
// judged here. The views point into `body`.
std::vector<Placeholder> find_template_placeholders(std::string_view body);

// The distinct variables of `body` (lower-cased, numbers as their digits) in the order each
// first appears; empty when the body has none. Fails with a validation error and
// kTemplateVariableSyntax when "{{" or "}}" is left over once every placeholder is taken out;
// single braces are plain text. The caller enforces any limit on the number of variables.
[[nodiscard]] Result<std::vector<std::string>> extract_template_variables(std::string_view body);

}  // namespace lumapost::templates
