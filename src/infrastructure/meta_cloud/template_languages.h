// The 111 template language codes Meta accepts, in Meta's order.
#pragma once

#include <array>
#include <string_view>

#include "domain/app_error.h"

namespace lumapost::meta {

extern const std::array<std::string_view, 111> kMetaTemplateLanguages;

// True when the trimmed text is one of the codes (exact, case-sensitive).
bool is_meta_template_language(std::string_view code);
// VALIDATION_ERROR "the Meta template language code is invalid".
[[nodiscard]] Status check_meta_template_language(std::string_view code);

}  // namespace lumapost::meta
