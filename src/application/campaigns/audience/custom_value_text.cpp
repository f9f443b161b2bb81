#include "application/campaigns/audience/custom_value_text.h"

#include "infrastructure/json/plain_reader.h"

namespace lumapost::campaigns {

std::expected<std::optional<std::string>, std::string> custom_value_text(std::string_view value_json) {
  // Most stored values are plain texts: take them without a parse when nothing needs unescaping.
  if (value_json.size() >= 2 && value_json.front() == '"' && value_json.back() == '"' &&
      value_json.find_first_of("\\\"", 1) == value_json.size() - 1) {
    return std::string(value_json.substr(1, value_json.size() - 2));
  }
  const std::optional<json::Value> parsed = json::read_json(value_json);
  if (!parsed) return std::unexpected("custom field value is not valid JSON");
  const json::Value& value = *parsed;
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean() || value.is_number()) return value.dump();
  if (!value.is_array()) return std::nullopt;
  std::string joined;
  bool first = true;
  for (const json::Value& element : value) {
    if (!element.is_string()) continue;
    if (!first) joined += ", ";
    joined += element.get_ref<const std::string&>();
    first = false;
  }
  return joined;
}

}  // namespace lumapost::campaigns
