// The JSON reader: turns text into a tree of JSON values in one of two modes.
//
// Command input (`read_command_input`): members of an object are kept in ascending byte order of
// their names, and a member given twice counts once, with its last value. Numbers keep their kind:
// a non-negative integer is unsigned, a negative one signed, anything with a fraction or an
// exponent (or beyond 64 bits) floating.
//
// Stored JSON (`read_stored_json`): the same tree, but a member repeated within one object fails
// with "duplicate field `name`", because stored preferences, payloads and settings are ours and
// a repeated member means the text was damaged.
//
// Thread-safety: stateless; the values are plain data.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace lumapost::json {

// The tree: nlohmann's value with a std::map object, whose order is the byte order of names.
using Value = nlohmann::json;

// The tree of `text`, or nullopt when `text` is not one complete JSON value.
[[nodiscard]] std::optional<Value> read_command_input(std::string_view text);

// The tree of `text`, or the reason it is unreadable ("duplicate field `x`", or the syntax fault).
[[nodiscard]] std::expected<Value, std::string> read_stored_json(std::string_view text);

}  // namespace lumapost::json
