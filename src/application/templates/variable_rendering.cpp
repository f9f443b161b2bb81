/*
 * Renders campaign text for one recipient. Placeholders are found in the original text, and each
 * one's full text is replaced in the output, either verbatim or as escaped JSON string content.
 */
#include "application/templates/variable_rendering.h"

#include <nlohmann/json.hpp>

#include "infrastructure/text/text_rules.h"

namespace lumapost::templates {
namespace {

std::string json_string_content(const std::string& value) {
  // Dumps the value as a quoted JSON string, then strips the two quotes. The replace handler
  // substitutes invalid UTF-8 instead of throwing.
  std::string quoted = nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return quoted.substr(1, quoted.size() - 2);
}

void replace_all(std::string& text, std::string_view placeholder, std::string_view value) {
  for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at)) {
    text.replace(at, placeholder.size(), value);
    at += value.size();  // never rescan the value just inserted for this placeholder
  }
}

}  // namespace

RenderedTemplate render_template_variables(std::string_view text, const TemplateVariables& variables,
                                           ValueInsertion insertion) {
  RenderedTemplate out{std::string(text), false};
  // Scanning the original text keeps inserted values from being read as new placeholders. Resuming
  // two past each "{{" traces "{{{name}}}" as key "{name", whose removal leaves "}".
  for (std::size_t open = text.find("{{"); open != std::string_view::npos; open = text.find("{{", open + 2)) {
    const std::size_t close = text.find("}}", open + 2);
    // This "{{" has no closing braces after it, so it stays as text.
    if (close == std::string_view::npos) continue;
    const std::string_view key = trim_unicode(text.substr(open + 2, close - open - 2));
    const auto found = variables.find(key);
    const std::string empty;
    const std::string& value = found == variables.end() ? empty : found->second;
    if (value.empty()) out.missing = true;
    const std::string_view placeholder = text.substr(open, close + 2 - open);
    if (insertion == ValueInsertion::kJsonStringContent) {
      replace_all(out.text, placeholder, json_string_content(value));
    } else {
      replace_all(out.text, placeholder, value);
    }
  }
  return out;
}

}  // namespace lumapost::templates
