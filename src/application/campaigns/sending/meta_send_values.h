// The values a Meta template message carries for one recipient: body parameters, the header's
// parameter or location, and the button parameters, rendered from the campaign's Meta template
// configuration and the recipient's stored variables (`render_template_variables`).
//
// The configuration was checked when the campaign was validated and recipients with missing
// values were excluded at finalisation; what fails here depends on the recipient's variables or
// on data changed since. Every failure is VALIDATION_ERROR with the message below, except
// variables that are not a JSON object of strings (INTERNAL_ERROR). The runner stores none of
// these messages: it records `META_TEMPLATE_PARAMETERS_INVALID`.
//
// Flow action data is JSON text with placeholders; each value is inserted as the content of a
// JSON string, so a value holding a quote stays one string and cannot add or change members.
//
// Thread-safety: pure functions.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "application/templates/meta_template_config.h"
#include "application/templates/variable_rendering.h"
#include "domain/app_error.h"
#include "domain/messaging/messaging_types.h"

namespace lumapost::campaigns {

// What fills `template_body_parameters`, `template_header` and `template_buttons` of an
// `OutboundCampaignMessage`.
struct MetaTemplateSendValues {
  std::vector<MetaTemplateParameterValue> body_parameters;  // in the order of the body's variables
  MetaTemplateHeaderValue header;                            // none, text or location
  std::vector<MetaTemplateButtonValue> buttons;              // buttons that take a value, in order
};

inline constexpr std::string_view kCampaignVariablesInvalid = "campaign template variables are invalid";
inline constexpr std::string_view kMetaParameterMissing = "a required Meta template parameter is missing";
inline constexpr std::string_view kMetaHeaderParameterMissing = "the Meta template header parameter is missing";
inline constexpr std::string_view kMetaLocationMissing = "the Meta template location has missing values";
inline constexpr std::string_view kMetaButtonValueMissing = "a Meta template button value is missing";
inline constexpr std::string_view kMetaCopyCodeTooLong = "a Meta copy offer code exceeds 20 characters";
inline constexpr std::string_view kMetaFlowDataMissing = "Meta Flow action data has a missing value";
inline constexpr std::string_view kMetaFlowDataNotObject = "Meta Flow action data must be a JSON object";

// `variables_json` is the recipient's `resolved_variables_json`. In order, the first failure ends
// it: the variables; the body (mappings, sorted by the number their key reads as under
// "numbered"; without mappings, the campaign variables of `message_body` with empty text for an
// absent one and no missing failure); the header; then the buttons.
[[nodiscard]] Result<MetaTemplateSendValues> prepare_meta_template_parameters(
    const templates::MetaTemplateConfig& config, std::string_view message_body, std::string_view variables_json);

// One body mapping rendered: fails with kMetaParameterMissing on a missing variable or a blank
// text; the text is kept untrimmed, named by the untrimmed key when `parameter_format` is
// exactly "named".
[[nodiscard]] Result<MetaTemplateParameterValue> resolve_meta_parameter_value(
    const templates::MetaTemplateParameterMapping& mapping, const templates::TemplateVariables& variables,
    std::string_view parameter_format);

// The same for a text header's parameter, failing with kMetaHeaderParameterMissing.
[[nodiscard]] Result<MetaTemplateParameterValue> resolve_meta_header_parameter(
    const templates::MetaTemplateParameterMapping& parameter, const templates::TemplateVariables& variables,
    std::string_view parameter_format);

// The button at `position` (counted over every configured button): nullopt when it takes no
// value (`meta_button_needs_value`); a voice call with a blank value gets empty text.
[[nodiscard]] Result<std::optional<MetaTemplateButtonValue>> resolve_meta_button_value(
    const templates::MetaTemplateButtonConfig& button, std::size_t position,
    const templates::TemplateVariables& variables);

}  // namespace lumapost::campaigns
