/*
 * Renders preview text by scanning the untouched input for each "{{...}}" placeholder, looking up
 * its trimmed key in the audience variables, and replacing every copy of that placeholder in a
 * growing output copy through replace_all.
 */
#include "application/campaigns/preview/template_render.h"

#include "infrastructure/text/text_rules.h"

namespace lumapost::campaigns {

// Builds the result in a fresh string and then moves it in, so text inserted from `to` is never
// searched again; when `from` does not occur, `text` is left as it was.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  std::size_t at = text.find(from);
  if (at == std::string::npos) return;
  std::string out;
  out.reserve(text.size());
  std::size_t done = 0;
  while (at != std::string::npos) {
    out.append(text, done, at - done).append(to);
    done = at + from.size();
    at = text.find(from, done);
  }
  out.append(text, done);
  text = std::move(out);
}

RenderedText render_template_variables(std::string_view text, const AudienceVariables& variables) {
  RenderedText out{std::string(text), false};
  for (std::size_t open = text.find("{{"); open != std::string_view::npos; open = text.find("{{", open + 2)) {
    const std::size_t close = text.find("}}", open + 2);
    if (close == std::string_view::npos) continue;
    // The placeholder keeps both brace pairs, so it is at least four characters and never empty,
    // as replace_all requires; for "Hi {{ name }}" it is "{{ name }}" and the key is "name".
    const std::string_view placeholder = text.substr(open, close + 2 - open);
    const std::string* value = variables.find(trim_unicode(text.substr(open + 2, close - open - 2)));
    if (value == nullptr || value->empty()) out.missing = true;
    replace_all(out.text, placeholder, value == nullptr ? std::string_view{} : std::string_view(*value));
  }
  return out;
}

}  // namespace lumapost::campaigns
