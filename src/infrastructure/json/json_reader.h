// The JSON reader: turns text into a tree of JSON values in one of two modes.
//
// Command input (`read_command_input`): members of an object are kept in ascending byte order of
// their names, and a member given twice counts once, with its last value. Numbers keep their kind:
// a non-negative integer is unsigned, a negative one signed, anything with a fraction or an
// exponent (or beyond 64 bits) floating. At most `kMaxNestingDepth` arrays and objects may be
// nested (the outermost counts as the first level): deeper text is refused while it is read, so
// no later walk or copy of the tree can exhaust a thread's stack.
//
// Stored JSON (`read_stored_json`): the same tree, but a member repeated within one object fails
// with "duplicate field `name`", because stored preferences, payloads and settings are ours and
// a repeated member means the text was damaged.
//
// Thread-safety: stateless; the values are plain data.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace lumapost::json {

// The tree: nlohmann's value with a std::map object, whose order is the byte order of names.
using Value = nlohmann::json;

inline constexpr int kMaxNestingDepth = 127;
// The decoder's text for a value nested deeper than `kMaxNestingDepth`.
inline constexpr std::string_view kRecursionLimitExceeded = "recursion limit exceeded";

enum class InputFault {
  kNotJson,  // not one complete JSON value: the channel's raw byte payload
  kTooDeep,  // nested deeper than kMaxNestingDepth
};

// The tree of `text`, or why it is unreadable. The first fault in reading order wins.
[[nodiscard]] std::expected<Value, InputFault> read_command_input(std::string_view text);

// The tree of `text`, or the reason it is unreadable ("duplicate field `x`", or the syntax fault).
[[nodiscard]] std::expected<Value, std::string> read_stored_json(std::string_view text);

// The same, except inside an object that is the value of a member named `last_value_wins`
// (at any depth): there a repeated member keeps its last value, as a map of names does.
[[nodiscard]] std::expected<Value, std::string> read_stored_json(std::string_view text,
                                                                 std::string_view last_value_wins);

}  // namespace lumapost::json
