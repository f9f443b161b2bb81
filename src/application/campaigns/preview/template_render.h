// `render_template_variables`: the campaign's own placeholder renderer. A placeholder is the text
// from a "{{" through the first "}}" after it; its key is the text between, trimmed of Unicode
// white space and looked up exactly as written (case-sensitive, no aliases). It is not the
// template placeholder syntax of message templates.
//
// The rules, and what follows from them (callers rely on each):
//   - the input is scanned left to right for "{{"; after one at p the scan resumes at p + 2, so
//     a "{{" inside a placeholder just handled starts another ("{{{name}}}" renders "}": the
//     placeholder "{{{name}}" has the key "{name");
//   - a "{{" with no "}}" after it, and a lone "}}", stay as written;
//   - a key that is absent or has the empty value renders as empty text and sets `missing`,
//     which never clears again; a value of spaces is present;
//   - every occurrence of the placeholder as written is replaced in the result built so far, so a
//     value holding the text of a later placeholder is itself replaced when that one's turn comes.
//
// Thread-safety: pure function.
#pragma once

#include <string>
#include <string_view>

#include "application/campaigns/audience/audience_row.h"

namespace lumapost::campaigns {

struct RenderedText {
  std::string text;
  bool missing = false;

  bool operator==(const RenderedText&) const = default;
};

[[nodiscard]] RenderedText render_template_variables(std::string_view text, const AudienceVariables& variables);

// Replaces every occurrence of `from` in `text` by `to`, left to right, without rescanning what
// was put in. REQUIRES: `from` is not empty.
void replace_all(std::string& text, std::string_view from, std::string_view to);

}  // namespace lumapost::campaigns
