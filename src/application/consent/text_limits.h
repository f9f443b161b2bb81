// The length rule of the consent module's free texts: trimmed of Unicode white space at both
// ends, measured in Unicode scalar values.
//
// Thread-safety: pure functions.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "domain/app_error.h"

namespace lumapost::consent {

// None for an absent or blank text, the trimmed text when it holds at most `limit` characters,
// else Validation `too_long`.
[[nodiscard]] Result<std::optional<std::string>> optional_text_up_to(const std::optional<std::string>& text,
                                                                     std::size_t limit, const char* too_long);

}  // namespace lumapost::consent
