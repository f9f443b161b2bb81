/*
 * Turns a recipient's stored variables and the campaign's Meta template configuration into the
 * values one send carries. `prepare_meta_template_parameters` parses the variables once, then
 * resolves the body, the header and the buttons in that order, stopping at the first failure. Body
 * values come from the configured mappings, sorted numerically under "numbered", or, with no
 * mappings, from the variables named in the message body. Body and header parameters share
 * `resolve_mapping` and differ only in their failure message. Buttons keep their index among all
 * configured buttons even when earlier ones are skipped.
 */
#include "application/campaigns/sending/meta_send_values.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "application/campaigns/drafts/meta_config_check.h"
#include "infrastructure/json/json_reader.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::campaigns {
namespace {

using templates::TemplateVariables;

// Counted in code points, not bytes: 20 four-byte characters (80 bytes) still pass.
constexpr std::size_t kMaxCopyCode = 20;

AppError invalid(std::string_view message) { return AppError::validation(std::string(message)); }

bool blank(std::string_view text) { return trim_unicode(text).empty(); }

// Any member that is not a string, a number for example, fails the whole object as an internal
// error.
Result<TemplateVariables> read_variables(std::string_view text) {
  auto value = json::read_stored_json(text);
  if (!value || !value->is_object()) return fail(AppError::internal(std::string(kCampaignVariablesInvalid)));
  TemplateVariables variables;
  for (const auto& [key, member] : value->items()) {
    if (!member.is_string()) return fail(AppError::internal(std::string(kCampaignVariablesInvalid)));
    variables.emplace(key, member.get<std::string>());
  }
  return variables;
}

// The number a numbered key reads as: '+' optional, then decimal digits, as an unsigned 64-bit
// value; none for any other key, which then sorts after every numbered one.
std::optional<std::uint64_t> numbered_key(std::string_view key) {
  // Only one leading '+' is stripped, so "++1" and a bare "+" read as unnumbered; leading zeros
  // are kept, so "01" reads as 1.
  if (key.starts_with('+')) key.remove_prefix(1);
  if (key.empty()) return std::nullopt;
  std::uint64_t number = 0;
  const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
  // Trailing text, a '-' sign or a value beyond 64 bits leaves the key unnumbered.
  if (error != std::errc{} || end != key.data() + key.size()) return std::nullopt;
  return number;
}

std::vector<templates::MetaTemplateParameterMapping> body_mappings_in_order(const templates::MetaTemplateConfig& config) {
  auto mappings = config.body_parameters;
  // Only "numbered" configurations are reordered; a single mapping has nothing to sort.
  if (config.parameter_format == "numbered" && mappings.size() >= 2) {
    std::ranges::stable_sort(mappings, [](const auto& a, const auto& b) {
      const auto x = numbered_key(a.key);
      const auto y = numbered_key(b.key);
      // Numbered keys precede unnumbered ones, and two unnumbered keys compare equal so the stable
      // sort keeps their configured order: "10", "x", "2", "+1" become "+1", "2", "10", "x".
      if (!x || !y) return x.has_value() && !y.has_value();
      return *x < *y;
    });
  }
  return mappings;
}

Result<std::vector<MetaTemplateParameterValue>> body_parameters(const templates::MetaTemplateConfig& config,
                                                                 std::string_view message_body,
                                                                 const TemplateVariables& variables) {
  std::vector<MetaTemplateParameterValue> out;
  if (!config.body_parameters.empty()) {
    for (const auto& mapping : body_mappings_in_order(config)) {
      LP_TRY(auto value, resolve_meta_parameter_value(mapping, variables, config.parameter_format));
      out.push_back(std::move(value));
    }
    return out;
  }
  // Without mappings, each variable named in the body gets its value or empty text, with no name
  // and no missing failure.
  LP_TRY(auto names, extract_campaign_variables(message_body));
  for (const auto& name : names) {
    const auto found = variables.find(name);
    out.push_back({found == variables.end() ? std::string() : found->second, std::nullopt});
  }
  return out;
}

Result<MetaTemplateHeaderValue> header_value(const templates::MetaTemplateConfig& config,
                                             const TemplateVariables& variables) {
  const auto& header = config.header;
  if (header.type == "text") {
    // A text header without a parameter sends an empty header value.
    if (!header.parameter) return MetaTemplateHeaderValue{};
    LP_TRY(auto value, resolve_meta_header_parameter(*header.parameter, variables, config.parameter_format));
    return MetaTemplateHeaderValue{std::move(value)};
  }
  // Any header type other than text or location sends no header value.
  if (header.type != "location") return MetaTemplateHeaderValue{};
  bool missing = false;
  // Missing values are gathered across all four fields, so every field is rendered before the
  // single failure.
  auto render = [&](const std::string& text) {
    auto rendered = templates::render_template_variables(text, variables);
    missing = missing || rendered.missing;
    return std::move(rendered.text);
  };
  MetaTemplateLocation location{render(header.latitude), render(header.longitude), render(header.location_name),
                                render(header.location_address)};
  if (missing) return fail(invalid(kMetaLocationMissing));
  return MetaTemplateHeaderValue{std::move(location)};
}

Result<MetaTemplateParameterValue> resolve_mapping(const templates::MetaTemplateParameterMapping& mapping,
                                                   const TemplateVariables& variables,
                                                   std::string_view parameter_format, std::string_view failure) {
  auto rendered = templates::render_template_variables(mapping.value, variables);
  // Text made only of whitespace fails just like a missing variable.
  if (rendered.missing || blank(rendered.text)) return fail(invalid(failure));
  std::optional<std::string> name;
  if (parameter_format == "named") name = mapping.key;
  return MetaTemplateParameterValue{std::move(rendered.text), std::move(name)};
}

Result<nlohmann::json> flow_action_data(const templates::MetaTemplateButtonConfig& button,
                                        const TemplateVariables& variables) {
  const std::string_view trimmed = trim_unicode(button.flow_action_data);
  // Blank flow data renders as "{}", an empty object; each inserted value is escaped as the
  // content of a JSON string.
  auto rendered = templates::render_template_variables(trimmed.empty() ? std::string_view("{}") : trimmed, variables,
                                                       templates::ValueInsertion::kJsonStringContent);
  if (rendered.missing) return fail(invalid(kMetaFlowDataMissing));
  auto parsed = json::read_command_input(rendered.text);
  // Well-formed JSON that is not an object, such as "[]", fails too.
  if (!parsed || !parsed->is_object()) return fail(invalid(kMetaFlowDataNotObject));
  return std::move(*parsed);
}

}  // namespace

Result<MetaTemplateParameterValue> resolve_meta_parameter_value(const templates::MetaTemplateParameterMapping& mapping,
                                                                const TemplateVariables& variables,
                                                                std::string_view parameter_format) {
  return resolve_mapping(mapping, variables, parameter_format, kMetaParameterMissing);
}

Result<MetaTemplateParameterValue> resolve_meta_header_parameter(
    const templates::MetaTemplateParameterMapping& parameter, const TemplateVariables& variables,
    std::string_view parameter_format) {
  return resolve_mapping(parameter, variables, parameter_format, kMetaHeaderParameterMissing);
}

Result<std::optional<MetaTemplateButtonValue>> resolve_meta_button_value(
    const templates::MetaTemplateButtonConfig& button, std::size_t position, const TemplateVariables& variables) {
  // A button that takes no value yields an empty optional, which the caller skips.
  if (!meta_button_needs_value(button)) return std::optional<MetaTemplateButtonValue>{};
  MetaTemplateButtonValue out{button.type, "", button.ttl_minutes, std::nullopt, static_cast<std::uint32_t>(position)};
  const bool voice_call = button.type == "voice_call";
  // Only voice-call buttons may have a blank configured value; any other type fails.
  if (blank(button.value)) {
    if (!voice_call) return fail(invalid(kMetaButtonValueMissing));
    return std::optional{std::move(out)};
  }
  auto rendered = templates::render_template_variables(button.value, variables);
  if (rendered.missing) return fail(invalid(kMetaButtonValueMissing));
  out.value = std::move(rendered.text);
  // A voice call's rendered value is returned even when blank.
  if (voice_call) return std::optional{std::move(out)};
  if (blank(out.value)) return fail(invalid(kMetaButtonValueMissing));
  if (button.type == "copy_code" && count_code_points(out.value) > kMaxCopyCode) {
    return fail(invalid(kMetaCopyCodeTooLong));
  }
  if (button.type == "flow") {
    // Flow data is rendered from its own template, separately from the button's value.
    LP_TRY(out.flow_action_data, flow_action_data(button, variables));
  }
  return std::optional{std::move(out)};
}

Result<MetaTemplateSendValues> prepare_meta_template_parameters(const templates::MetaTemplateConfig& config,
                                                                 std::string_view message_body,
                                                                 std::string_view variables_json) {
  LP_TRY(const TemplateVariables variables, read_variables(variables_json));
  MetaTemplateSendValues out;
  LP_TRY(out.body_parameters, body_parameters(config, message_body, variables));
  LP_TRY(out.header, header_value(config, variables));
  // Example: when button 0 takes no value and button 1 does, the single output button carries
  // position 1.
  for (std::size_t position = 0; position < config.buttons.size(); ++position) {
    LP_TRY(auto button, resolve_meta_button_value(config.buttons[position], position, variables));
    if (button) out.buttons.push_back(std::move(*button));
  }
  return out;
}

}  // namespace lumapost::campaigns
