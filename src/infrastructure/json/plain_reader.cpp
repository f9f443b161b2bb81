#include "infrastructure/json/plain_reader.h"

namespace lumapost::json {

std::optional<Value> read_json(std::string_view text) {
  // No exceptions: a syntax fault yields a discarded value.
  Value value = Value::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

bool is_json(std::string_view text) { return Value::accept(text); }

}  // namespace lumapost::json
