// Checks and parts of a template message: parameter values and names, location numbers, and
// the header, body and button components as Meta expects them at send time.
//
// Thread-safety: pure functions.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "domain/app_error.h"
#include "domain/messaging/messaging_types.h"

namespace lumapost::meta {

// Trimmed, 1 to 1,024 characters; the trimmed text is what is sent.
[[nodiscard]] Result<std::string> check_meta_parameter_value(std::string_view value);
// 1 to 80 bytes, first a-z, then a-z, 0-9 or '_'; the name unchanged.
[[nodiscard]] Result<std::string> check_meta_parameter_name(std::string_view name);
[[nodiscard]] Result<double> check_location_latitude(std::string_view text);
[[nodiscard]] Result<double> check_location_longitude(std::string_view text);

// A text parameter object (header text or body parameter).
[[nodiscard]] Result<nlohmann::json> template_text_parameter(const MetaTemplateParameterValue& value);
// The header component for a text or location header; null for none.
[[nodiscard]] Result<nlohmann::json> template_header_component(const MetaTemplateHeaderValue& header);
// The body component; null when there are no parameters.
[[nodiscard]] Result<nlohmann::json> template_body_component(const std::vector<MetaTemplateParameterValue>& parameters);
// One button component.
[[nodiscard]] Result<nlohmann::json> template_button_component(const MetaTemplateButtonValue& button);

}  // namespace lumapost::meta
