// The template creation request: the template editor's Meta component configuration turned into
// Graph components, with the sample values Meta requires for every parameter.
//
// Thread-safety: pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "domain/app_error.h"
#include "domain/messaging/messaging_types.h"

namespace lumapost::meta {

// The creation request. An edit (a submission with a Meta template id) may lack the media
// header's handle; a creation may not.
[[nodiscard]] Result<nlohmann::json> build_template_creation_payload(const TemplateSubmission& submission,
                                                                     const std::optional<std::string>& header_handle);
// The category as sent: trimmed, upper case; one of UTILITY, AUTHENTICATION, MARKETING.
[[nodiscard]] Result<std::string> meta_template_category(std::string_view category);
[[nodiscard]] Result<nlohmann::json> build_template_button(const nlohmann::json& button);
std::string parameter_example_value(std::string_view value, std::string_view key);
nlohmann::json named_body_examples(const nlohmann::json& body_parameters);
nlohmann::json positional_body_examples(const nlohmann::json& body_parameters);
std::string url_with_sample_placeholder(std::string_view url);

// The config's header type when it is an object with a text `type`; "none" otherwise.
std::string config_header_type(const nlohmann::json& config);

}  // namespace lumapost::meta
