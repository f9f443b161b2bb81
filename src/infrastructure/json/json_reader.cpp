#include "infrastructure/json/json_reader.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "infrastructure/json/decode_fault.h"

namespace lumapost::json {

std::expected<Value, InputFault> read_command_input(std::string_view text) {
  // The callback sees each array and object as it opens, at the number of levels around it; a
  // level past the limit is dropped (reading goes on without building it) and the text refused.
  bool too_deep = false;
  auto watch = [&too_deep](int depth, Value::parse_event_t event, Value&) {
    const bool opens = event == Value::parse_event_t::object_start || event == Value::parse_event_t::array_start;
    if (opens && depth >= kMaxNestingDepth) too_deep = true;
    return !too_deep;
  };
  // No exceptions: a syntax fault yields a discarded value.
  Value value = Value::parse(text, watch, /*allow_exceptions=*/false);
  if (too_deep) return std::unexpected(InputFault::kTooDeep);
  if (value.is_discarded()) return std::unexpected(InputFault::kNotJson);
  return value;
}

std::expected<Value, std::string> read_stored_json(std::string_view text) { return read_stored_json(text, {}); }

std::expected<Value, std::string> read_stored_json(std::string_view text, std::string_view last_value_wins) {
  // One entry per open container; the parser reports every key before its value, so an object
  // opening right after the key `last_value_wins` of its parent is the lenient one.
  struct Open {
    bool object = false;
    bool lenient = false;
    std::set<std::string, std::less<>> names;
    std::string last_key;
  };
  std::vector<Open> open;
  std::optional<std::string> duplicate;
  auto watch = [&](int /*depth*/, Value::parse_event_t event, Value& parsed) {
    switch (event) {
      case Value::parse_event_t::object_start: {
        const bool lenient = !last_value_wins.empty() && !open.empty() && open.back().object &&
                             open.back().last_key == last_value_wins;
        Open& object = open.emplace_back();
        object.object = true;
        object.lenient = lenient;
        break;
      }
      case Value::parse_event_t::array_start: open.emplace_back(); break;
      case Value::parse_event_t::object_end:
      case Value::parse_event_t::array_end:
        if (!open.empty()) open.pop_back();
        break;
      case Value::parse_event_t::key:
        if (!duplicate && !open.empty() && parsed.is_string()) {
          Open& object = open.back();
          object.last_key = parsed.get_ref<const std::string&>();
          if (!object.names.insert(object.last_key).second && !object.lenient) duplicate = object.last_key;
        }
        break;
      default: break;
    }
    return true;
  };
  try {
    Value value = Value::parse(text, watch, /*allow_exceptions=*/true);
    if (duplicate) return duplicate_field(*duplicate);
    return value;
  } catch (const Value::exception& e) {
    // Drop the library's "[json.exception.parse_error.101] " prefix; the rest names the position.
    std::string what = e.what();
    if (auto close = what.find("] "); close != std::string::npos) what.erase(0, close + 2);
    return std::unexpected(std::move(what));
  }
}

}  // namespace lumapost::json
