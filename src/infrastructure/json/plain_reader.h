// The plain JSON reader: text this program wrote itself (SQLite's JSON columns, job payloads, the
// window's command calls, our own replies) read as it comes, with the tree type of json_reader.h.
// A member given twice keeps its last value and there is no depth limit (neither reading nor
// freeing a tree recurses). Callers that meet the wrong kind of value treat the text as holding
// nothing, just as when it is not JSON at all; for command input and stored preferences, with
// their stricter rules and coded faults, use json_reader.h.
//
// Thread-safety: stateless.
#pragma once

#include <optional>
#include <string_view>

#include "infrastructure/json/json_reader.h"

namespace lumapost::json {

// The tree of `text`, or nothing when it is not one complete JSON value.
[[nodiscard]] std::optional<Value> read_json(std::string_view text);

// True iff `text` is one complete JSON value; no tree is built.
[[nodiscard]] bool is_json(std::string_view text);

}  // namespace lumapost::json
