#include "application/campaigns/audience/custom_value_text.h"

#include "application/templates/contact_variables.h"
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
  return templates::custom_value_text(*parsed);
}

}  // namespace lumapost::campaigns
