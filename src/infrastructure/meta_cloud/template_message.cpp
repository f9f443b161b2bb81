/*
 * Validates the values supplied when a template message is sent and turns them into the JSON
 * components the send request carries. Text values are trimmed and bounded by
 * check_meta_parameter_value, and optional names are checked by check_meta_parameter_name.
 * Location headers parse and bound their coordinates and trim their name and address. Buttons are
 * dispatched on sub_type to a voice-call form or to an indexed form with one parameter. LP_TRY
 * stops each builder at the first failing check, and the header and body builders answer with a
 * null json when there is nothing to send.
 */
#include "infrastructure/meta_cloud/template_message.h"

#include <charconv>
#include <cmath>

#include "infrastructure/text/text_rules.h"

namespace lumapost::meta {
namespace {

using json = nlohmann::json;

AppError invalid(const char* text) { return AppError::validation(text); }

// Trims, then drops one leading '+', since std::from_chars does not accept a plus sign; "+-5" and
// "++5" keep the plus and fail. The whole text must be consumed, so " +45.5 " gives 45.5 while
// "45.5x" and "+" give none. NaN is refused here; an infinity parses and is left to the caller's
// bound.
std::optional<double> parse_double(std::string_view text) {
  text = trim_unicode(text);
  if (text.starts_with('+') && text.size() > 1 && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || std::isnan(value)) return std::nullopt;
  return value;
}

// The bound is inclusive: with bound 90, "90" passes and "90.0001" fails, and an infinite value
// always exceeds it.
Result<double> check_coordinate(std::string_view text, double bound, const char* error) {
  auto value = parse_double(text);
  if (!value || std::fabs(*value) > bound) return fail(invalid(error));
  return *value;
}

// Emptiness is judged on the trimmed text but the 1,000 limit is counted on the text as given, so
// surrounding white space counts toward it; the trimmed text is returned.
Result<std::string> check_location_text(std::string_view text) {
  std::string_view trimmed = trim_unicode(text);
  if (trimmed.empty() || count_code_points(text) > 1000) {
    return fail(invalid("Meta template locations require a name and address up to 1,000 characters"));
  }
  return std::string(trimmed);
}

Result<json> location_parameter(const MetaTemplateLocation& location) {
  LP_TRY(double latitude, check_location_latitude(location.latitude));
  LP_TRY(double longitude, check_location_longitude(location.longitude));
  LP_TRY(std::string name, check_location_text(location.name));
  LP_TRY(std::string address, check_location_text(location.address));
  return json{{"location", {{"address", address}, {"latitude", latitude}, {"longitude", longitude}, {"name", name}}},
              {"type", "location"}};
}

// Both overrides are optional but at least one must be present. A TTL outside 1 to 43,200 minutes
// fails; a blank value skips the payload, otherwise it must pass the 1,024 check and then the
// tighter 512-code-point one. No index is sent for this sub-type.
Result<json> voice_call_button(const MetaTemplateButtonValue& button) {
  json parameters = json::array();
  if (button.ttl_minutes) {
    if (*button.ttl_minutes < 1 || *button.ttl_minutes > 43'200) return fail(invalid("Meta voice call button TTL is invalid"));
    parameters.push_back({{"ttl_minutes", *button.ttl_minutes}, {"type", "ttl_minutes"}});
  }
  if (!trim_unicode(button.value).empty()) {
    LP_TRY(std::string payload, check_meta_parameter_value(button.value));
    if (count_code_points(payload) > 512) return fail(invalid("Meta voice call payload exceeds 512 characters"));
    parameters.push_back({{"payload", payload}, {"type", "payload"}});
  }
  if (parameters.empty()) return fail(invalid("Meta voice call button has no send-time override"));
  return json{{"parameters", std::move(parameters)}, {"sub_type", "voice_call"}, {"type", "button"}};
}

// The value is checked first for every sub-type, so a Flow button also needs a non-blank flow
// token. Flow action data must be a JSON object, and a copy code is capped at 20 code points; a
// sub-type matched by none of these goes out as a payload.
Result<json> indexed_button_parameter(const MetaTemplateButtonValue& button) {
  LP_TRY(std::string value, check_meta_parameter_value(button.value));
  if (button.sub_type == "flow") {
    if (!button.flow_action_data || !button.flow_action_data->is_object()) {
      return fail(invalid("Meta Flow button action data must be an object"));
    }
    return json{{"action", {{"flow_action_data", *button.flow_action_data}, {"flow_token", value}}}, {"type", "action"}};
  }
  if (button.sub_type == "url") return json{{"text", value}, {"type", "text"}};
  if (button.sub_type == "copy_code") {
    if (count_code_points(value) > 20) return fail(invalid("Meta copy offer code exceeds 20 characters"));
    return json{{"coupon_code", value}, {"type", "coupon_code"}};
  }
  return json{{"payload", value}, {"type", "payload"}};
}

}  // namespace

// Counts code points after trimming, so an all-blank value counts 0 and fails.
Result<std::string> check_meta_parameter_value(std::string_view value) {
  std::string_view trimmed = trim_unicode(value);
  std::size_t length = count_code_points(trimmed);
  if (length < 1 || length > 1024) return fail(invalid("Meta template parameters must contain 1 to 1,024 characters"));
  return std::string(trimmed);
}

// Works on bytes, so any non-ASCII byte fails: "order_id2" passes, while "2order", "Order" and ""
// fail.
Result<std::string> check_meta_parameter_name(std::string_view name) {
  bool ok = !name.empty() && name.size() <= 80 && name[0] >= 'a' && name[0] <= 'z';
  for (char c : name) ok = ok && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
  if (!ok) return fail(invalid("named Meta parameters must use lowercase letters, numbers, and underscores"));
  return std::string(name);
}

Result<double> check_location_latitude(std::string_view text) {
  return check_coordinate(text, 90, "the Meta location latitude is invalid");
}

Result<double> check_location_longitude(std::string_view text) {
  return check_coordinate(text, 180, "the Meta location longitude is invalid");
}

Result<json> template_text_parameter(const MetaTemplateParameterValue& value) {
  LP_TRY(std::string text, check_meta_parameter_value(value.value));
  json parameter{{"text", text}, {"type", "text"}};
  if (value.parameter_name) {
    LP_TRY(std::string name, check_meta_parameter_name(*value.parameter_name));
    parameter["parameter_name"] = name;
  }
  return parameter;
}

// Header alternatives other than text and location give a null json, which means no header
// component.
Result<json> template_header_component(const MetaTemplateHeaderValue& header) {
  json parameter;
  if (const auto* text = std::get_if<MetaTemplateParameterValue>(&header)) {
    LP_TRY(parameter, template_text_parameter(*text));
  } else if (const auto* location = std::get_if<MetaTemplateLocation>(&header)) {
    LP_TRY(parameter, location_parameter(*location));
  } else {
    return json();
  }
  return json{{"parameters", json::array({std::move(parameter)})}, {"type", "header"}};
}

Result<json> template_body_component(const std::vector<MetaTemplateParameterValue>& parameters) {
  if (parameters.empty()) return json();
  json list = json::array();
  list.get_ref<json::array_t&>().reserve(parameters.size());
  for (const auto& p : parameters) {
    LP_TRY(json parameter, template_text_parameter(p));
    list.push_back(std::move(parameter));
  }
  return json{{"parameters", std::move(list)}, {"type", "body"}};
}

// The sub-type must be one of the five listed and the index no greater than 9; the index is sent
// as a string, so index 2 becomes "2". Voice-call buttons leave before the indexed path because
// they carry no index.
Result<json> template_button_component(const MetaTemplateButtonValue& button) {
  static constexpr std::string_view kSubTypes[] = {"url", "flow", "copy_code", "voice_call", "quick_reply"};
  bool known = std::find(std::begin(kSubTypes), std::end(kSubTypes), button.sub_type) != std::end(kSubTypes);
  if (!known || button.index > 9) return fail(invalid("Meta template button configuration is invalid"));
  if (button.sub_type == "voice_call") return voice_call_button(button);
  LP_TRY(json parameter, indexed_button_parameter(button));
  return json{{"index", std::to_string(button.index)},
              {"parameters", json::array({std::move(parameter)})},
              {"sub_type", button.sub_type},
              {"type", "button"}};
}

}  // namespace lumapost::meta
