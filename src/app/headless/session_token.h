// The headless mode's per-launch secret: 32 random bytes as 64 lower-case hex digits. It is
// printed once, in the address line, and compared in constant time; it is never stored or logged.
#pragma once

#include <string>
#include <string_view>

namespace lumapost {

[[nodiscard]] std::string make_session_token();

// True iff `header` is exactly "Bearer " followed by `token`.
bool bearer_matches(std::string_view header, std::string_view token);

}  // namespace lumapost
