// The campaign text renderer: substitutes "{{key}}" placeholders from one recipient's variables.
//
// Unlike the template placeholder syntax (`template_variables.h`), a campaign placeholder is any
// text between "{{" and the first "}}" after it; the key is that text trimmed of Unicode white
// space and is looked up exactly as written (case-sensitive, no aliases). An absent key, or one
// whose value is empty, renders as empty text and sets the missing flag; a value of spaces is
// present. Each placeholder, as written, is replaced everywhere in the growing result, so a value
// holding the text of a later placeholder is itself replaced when that placeholder's turn comes.
// A "{{" without a later "}}" and a lone "}}" stay in the text.
//
//   render_template_variables("Hi {{ first_name }}", {{"first_name", "Ana"}})  // {"Hi Ana", false}
//   render_template_variables("{{{name}}}", {})                                // {"}", true}
//
// Thread-safety: pure functions.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace lumapost::templates {

// A recipient's variables: key to text.
using TemplateVariables = std::map<std::string, std::string, std::less<>>;

struct RenderedTemplate {
  std::string text;
  bool missing = false;  // some placeholder had no value (absent key or empty value)

  bool operator==(const RenderedTemplate&) const = default;
};

// How a value enters the text: as it is, or as the content of a JSON string (quote, backslash
// and control characters escaped, invalid UTF-8 replaced), for text that is parsed as JSON
// afterwards, so that a value cannot add or change members.
enum class ValueInsertion { kPlain, kJsonStringContent };

[[nodiscard]] RenderedTemplate render_template_variables(std::string_view text, const TemplateVariables& variables,
                                                         ValueInsertion insertion = ValueInsertion::kPlain);

}  // namespace lumapost::templates
