// The fault texts of the JSON decoder, in the reader's own words:
//   invalid type: integer `5`, expected a string
//   invalid value: integer `-1`, expected u32
//   invalid length 0, expected struct PinInput with 1 element
//   missing field `pin`
//   duplicate field `footer`
//   unknown variant `Live`, expected `manual` or `live`
// A value marked secret (a PIN, a passphrase, a token) is never echoed: its text or number is
// replaced by "[redacted]", so argument-error texts can be logged and shown safely. An echoed text
// longer than kEchoedCodePoints characters is cut to that many and followed by "...", so that the
// fault of a huge value stays small:  invalid type: string "xxxx"..., expected struct X
//
// Thread-safety: stateless.
#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "infrastructure/json/json_reader.h"

namespace lumapost::json {

inline constexpr std::size_t kEchoedCodePoints = 64;

// Success, or the fault text of the first member that did not decode.
using DecodeStatus = std::expected<void, std::string>;

// "integer `5`", "string \"abc\"", "null", "map", ...
std::string describe_unexpected(const Value& value, bool secret);

std::unexpected<std::string> invalid_type(const Value& value, std::string_view expected, bool secret);
std::unexpected<std::string> invalid_value(const Value& value, std::string_view expected, bool secret);
std::unexpected<std::string> invalid_value_text(std::string_view unexpected, std::string_view expected);
std::unexpected<std::string> invalid_length(std::size_t length, std::string_view expected);
std::unexpected<std::string> missing_field(std::string_view name);
std::unexpected<std::string> duplicate_field(std::string_view name);
std::unexpected<std::string> unknown_variant(std::string_view variant, std::span<const std::string_view> names);

// "struct PinInput with 1 element", "struct ReverseSuppressionInput with 3 elements".
std::string struct_with_elements(std::string_view record, std::size_t count);

// A text in the reader's quoted form: "a\"b" with \n, \r, \t, \0 and \u{1b} escapes.
std::string quoted_text(std::string_view text);

}  // namespace lumapost::json
