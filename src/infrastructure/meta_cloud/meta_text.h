// Text rules of the Meta Cloud client: digit identifiers and template names. The generic rules
// (trim, code points, control characters, ASCII case) are in infrastructure/text/text_rules.h.
//
// Thread-safety: pure functions.
#pragma once

#include <cstddef>
#include <string_view>

#include "domain/app_error.h"

namespace lumapost::meta {

// True when `text` is `min` to `max` ASCII digits, nothing trimmed.
bool is_ascii_digits(std::string_view text, std::size_t min, std::size_t max);

// A Meta identifier (WABA, phone number, app, template): 5 to 32 ASCII digits, else
// VALIDATION_ERROR "the Meta <label> ID must contain 5 to 32 digits".
[[nodiscard]] Status check_meta_id(std::string_view id, std::string_view label);

// True when the trimmed name is 1 to 512 bytes of a-z, 0-9 and '_'.
bool is_meta_template_name(std::string_view name);
// VALIDATION_ERROR "the Meta template name must use lowercase letters, numbers, and underscores".
[[nodiscard]] Status check_meta_template_name(std::string_view name);

}  // namespace lumapost::meta
