// A small text rule of the contact editor, the import normaliser and contact sync, so a contact
// typed by hand and one imported obey the same check. The generic text rules (trim, code points,
// control characters, ASCII case) are in infrastructure/text/text_rules.h.
//
// Thread-safety: pure functions.
#pragma once

#include <string_view>

namespace lumapost::contacts {

// False exactly when `text` is two bytes long and both are ASCII letters (either case).
bool is_not_two_letter_code(std::string_view text);

}  // namespace lumapost::contacts
