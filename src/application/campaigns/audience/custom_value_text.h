// The text a contact's custom field value renders as in a campaign: a text as it is, true and
// false as "true" and "false", a number as its JSON text, an array as its texts joined by ", "
// (other elements skipped, so possibly empty); null and objects give no text. The same rule as
// templates::custom_value_text, over the stored text.
//
// Thread-safety: pure function.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace lumapost::campaigns {

// `value_json` is the stored JSON text; a text that is not JSON gives the reader's message.
[[nodiscard]] std::expected<std::optional<std::string>, std::string> custom_value_text(std::string_view value_json);

}  // namespace lumapost::campaigns
