/*
 * Checks a Meta template campaign's configuration against its body and attachment, stopping at the
 * first VALIDATION_ERROR. validate_campaign_meta_config runs the steps in a fixed order: parameter
 * format, body and mappings through check_body, footer, header through check_header, button count,
 * button combination, then each button through button_passes. One placeholder scanner,
 * scan_placeholders, serves both the Meta syntax, which accepts any trimmed variable, and the
 * campaign-field syntax, judged by is_campaign_field. The button helpers are exported so that
 * classification and send time apply the same url-type and value rules as this check.
 */
#include "application/campaigns/drafts/meta_config_check.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "application/templates/meta_template_config.h"
#include "infrastructure/json/json_reader.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::campaigns {
namespace {

using templates::MetaTemplateButtonConfig;
using templates::MetaTemplateConfig;
using templates::MetaTemplateParameterMapping;

// These are the texts shown to the user; the two syntax messages are passed into scan_placeholders
// so that one scanner can report either.
constexpr std::string_view kMetaVariableSyntax = "Meta variables must use {{name}} or {{1}} syntax";
constexpr std::string_view kCampaignVariableSyntax = "campaign variables must use {{field_name}} syntax";
constexpr std::string_view kParameterValue = "Meta parameter values must contain 1 to 1,024 characters";
constexpr std::string_view kParameterName = "Meta parameter names must match the selected Name or Number format";

// kMaxVariableBytes counts bytes of the trimmed variable. The other limits count code points:
// labels, header text, footer and parameter values untrimmed, button values trimmed.
constexpr std::size_t kMaxVariableBytes = 80;
constexpr std::size_t kMaxBodyParameters = 50;
constexpr std::size_t kMaxParameterValue = 1024;
constexpr std::size_t kMaxFooter = 60;
constexpr std::size_t kMaxTextHeader = 60;
constexpr std::size_t kMaxButtons = 10;
constexpr std::size_t kMaxLabel = 25;
constexpr std::size_t kMaxVoiceCallLabel = 20;
constexpr std::size_t kMaxFlowToken = 1024;
constexpr std::size_t kMaxCopyCode = 20;
constexpr std::size_t kMaxVoiceCallPayload = 512;
constexpr std::uint32_t kMaxTtlMinutes = 43'200;

Status invalid(std::string_view message) { return fail(AppError::validation(std::string(message))); }

bool blank(std::string_view text) { return trim_unicode(text).empty(); }

bool is_ascii_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_letter(char c) { return is_ascii_lower(c) || (c >= 'A' && c <= 'Z'); }

// For example "{{order.total_2}}" passes, while "{{1}}" and "{{_x}}" fail on their first
// character.
bool is_campaign_field(std::string_view name) {
  return !name.empty() && is_ascii_letter(name.front()) && std::ranges::all_of(name, [](char c) {
    return is_ascii_letter(c) || is_ascii_digit(c) || c == '_' || c == '.';
  });
}

// The one scan of both placeholder syntaxes; `accept` judges each trimmed variable.
template <typename Accept>
Result<std::vector<std::string>> scan_placeholders(std::string_view text, std::string_view message, Accept accept) {
  // Walks the text left to right: find the next "{{", then the first "}}" after it, keep the
  // trimmed inside, and drop everything through that "}}". A "}}" left over once no "{{" remains
  // fails, so "{{a}} b}}" is rejected while "{{a}} b" gives ["a"].
  std::vector<std::string> variables;
  for (;;) {
    const std::size_t open = text.find("{{");
    if (open == std::string_view::npos) {
      if (text.find("}}") != std::string_view::npos) return fail(AppError::validation(std::string(message)));
      return variables;
    }
    const std::size_t close = text.find("}}", open + 2);
    if (close == std::string_view::npos) return fail(AppError::validation(std::string(message)));
    // Trimming happens before the empty and 80-byte checks, so "{{  }}" fails as empty and "{{
    // name }}" yields "name".
    const std::string_view variable = trim_unicode(text.substr(open + 2, close - open - 2));
    if (variable.empty() || variable.size() > kMaxVariableBytes || !accept(variable))
      return fail(AppError::validation(std::string(message)));
    variables.emplace_back(variable);
    text.remove_prefix(close + 2);
  }
}

// Key rule for the "numbered" format: an optional leading '+', then only ASCII digits, parsed as
// uint64 with nothing left over and not zero. "+3" and "007" pass and "0" fails; a digit string
// beyond the uint64 range fails because from_chars reports it out of range.
bool is_positive_number(std::string_view key) {
  if (key.starts_with('+')) key.remove_prefix(1);
  if (key.empty() || !std::ranges::all_of(key, is_ascii_digit)) return false;
  std::uint64_t number = 0;
  const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
  return error == std::errc{} && end == key.data() + key.size() && number != 0;
}

// Key rule for the "named" format: "first_name" and "a1" pass, while "First" and "1st" fail on
// their first character.
bool is_parameter_name(std::string_view key) {
  return !key.empty() && is_ascii_lower(key.front()) &&
         std::ranges::all_of(key, [](char c) { return is_ascii_lower(c) || is_ascii_digit(c) || c == '_'; });
}

// With no mappings, the body's placeholders must instead be campaign fields. With mappings, the
// body's variables and the trimmed mapping keys must agree one for one and in order. Under
// "numbered" the body must read {{1}}, {{2}}, ... in sequence, so "{{2}} {{1}}" fails against the
// expected ["1","2"]. Duplicates count, so "{{a}} {{a}}" needs two mappings keyed "a".
Status check_body(const CampaignDraftInput& draft) {
  const MetaTemplateConfig& config = draft.meta_template_config;
  LP_TRY(std::vector<std::string> body, extract_meta_template_variables(draft.message_body));
  // The 50 limit applies to the body's placeholders even when no mappings are given.
  if (body.size() > kMaxBodyParameters || config.body_parameters.size() > kMaxBodyParameters)
    return invalid("a Meta template campaign can use at most 50 body parameters");
  if (config.body_parameters.empty()) {
    if (!body.empty()) LP_TRY_STATUS(extract_campaign_variables(draft.message_body));
    return {};
  }
  std::vector<std::string> expected = body;
  if (config.parameter_format == "numbered") {
    for (std::size_t i = 0; i < body.size(); ++i) expected[i] = std::to_string(i + 1);
  }
  const bool keys_match = std::ranges::equal(config.body_parameters, expected, {}, [](const auto& mapping) {
    return trim_unicode(mapping.key);
  });
  if (body != expected || !keys_match) return invalid("Meta body variables and parameter mappings must match exactly");
  for (const MetaTemplateParameterMapping& mapping : config.body_parameters)
    LP_TRY_STATUS(validate_meta_parameter_mapping(mapping, config.parameter_format));
  return {};
}

// The header type decides the attachment state. None and text refuse an attachment; image, video
// and document demand one; location refuses one and needs all four fields non-blank. Any other
// type string fails.
Status check_header(const CampaignDraftInput& draft) {
  const MetaTemplateConfig& config = draft.meta_template_config;
  const templates::MetaTemplateHeaderConfig& header = config.header;
  const bool attached = draft.attachment_id.has_value();
  if (header.type == "none") {
    if (attached) return invalid("select a media header before choosing a template attachment");
    return {};
  }
  if (header.type == "text") {
    if (blank(header.text) || count_code_points(header.text) > kMaxTextHeader)
      return invalid("Meta template text headers require up to 60 characters");
    if (attached) return invalid("text headers cannot include a media attachment");
    LP_TRY(std::vector<std::string> variables, extract_meta_template_variables(header.text));
    // At most one variable, and a mapping must be present exactly when a variable is. "{{x}}"
    // without a mapping fails, and so does a mapping over a header with no placeholder.
    if (variables.size() > 1 || variables.empty() != !header.parameter.has_value())
      return invalid("the Meta text header mapping must match its single optional variable");
    if (header.parameter) {
      LP_TRY_STATUS(validate_meta_parameter_mapping(*header.parameter, config.parameter_format));
      if (variables.front() != header.parameter->key) return invalid("the Meta text header variable and mapping must match");
    }
    return {};
  }
  if (header.type == "image" || header.type == "video" || header.type == "document") {
    if (!attached) return invalid("the selected Meta media header requires a reusable attachment");
    return {};
  }
  if (header.type == "location") {
    if (attached || blank(header.latitude) || blank(header.longitude) || blank(header.location_name) ||
        blank(header.location_address))
      return invalid("Meta location headers require coordinates, name, and address");
    return {};
  }
  return invalid("the Meta template header type is invalid");
}

bool has_code_points(std::string_view text, std::size_t min, std::size_t max) {
  const std::size_t count = count_code_points(text);
  return count >= min && count <= max;
}

bool button_value_passes(const MetaTemplateButtonConfig& button) {
  const std::string_view value = trim_unicode(button.value);
  if (button.type == "url") {
    const auto url_type = meta_button_url_type(button);
    if (!url_type) return false;
    if (*url_type == MetaButtonUrlType::kStatic) return templates::classify_meta_button_url(value);
    return !value.empty() && !has_http_url_prefix(value);
  }
  if (button.type == "flow")
    return has_code_points(value, 1, kMaxFlowToken) && is_valid_flow_action_data(button.flow_action_data);
  if (button.type == "copy_code") return has_code_points(value, 1, kMaxCopyCode);
  if (button.type == "voice_call")
    return has_code_points(value, 0, kMaxVoiceCallPayload) &&
           (!button.ttl_minutes || (*button.ttl_minutes >= 1 && *button.ttl_minutes <= kMaxTtlMinutes));
  if (button.type == "quick_reply" || button.type == "phone_number") return !value.empty();
  return false;
}

bool button_passes(const MetaTemplateButtonConfig& button) {
  // voice_call labels allow 20 code points and every other type 25; the length is counted
  // untrimmed, but an all-blank label fails.
  const std::size_t label_limit = button.type == "voice_call" ? kMaxVoiceCallLabel : kMaxLabel;
  return !blank(button.text) && count_code_points(button.text) <= label_limit && button_value_passes(button);
}

}  // namespace

Result<std::vector<std::string>> extract_meta_template_variables(std::string_view text) {
  return scan_placeholders(text, kMetaVariableSyntax, [](std::string_view) { return true; });
}

Result<std::vector<std::string>> extract_campaign_variables(std::string_view text) {
  LP_TRY(std::vector<std::string> names, scan_placeholders(text, kCampaignVariableSyntax, is_campaign_field));
  for (std::string& name : names) name = ascii_lowercase(name);
  return names;
}

Status validate_meta_parameter_mapping(const MetaTemplateParameterMapping& mapping, std::string_view parameter_format) {
  if (blank(mapping.value) || count_code_points(mapping.value) > kMaxParameterValue) return invalid(kParameterValue);
  const std::string_view key = trim_unicode(mapping.key);
  const bool key_ok = parameter_format == "numbered" ? is_positive_number(key) : is_parameter_name(key);
  if (!key_ok) return invalid(kParameterName);
  return {};
}

std::optional<MetaButtonUrlType> meta_button_url_type(const MetaTemplateButtonConfig& button) {
  if (button.url_type) {
    if (*button.url_type == "static") return MetaButtonUrlType::kStatic;
    if (*button.url_type == "dynamic") return MetaButtonUrlType::kDynamic;
    return std::nullopt;
  }
  return templates::classify_meta_button_url(button.value) ? MetaButtonUrlType::kStatic : MetaButtonUrlType::kDynamic;
}

bool has_http_url_prefix(std::string_view text) {
  const std::string lowered = ascii_lowercase(trim_unicode(text).substr(0, 8));
  return lowered.starts_with("https://") || lowered.starts_with("http://");
}

bool is_valid_flow_action_data(std::string_view text) {
  const std::string_view trimmed = trim_unicode(text);
  // A blank text is read as "{}", so absent flow action data passes.
  auto value = json::read_command_input(trimmed.empty() ? std::string_view("{}") : trimmed);
  return value && value->is_object();
}

std::vector<std::size_t> quick_reply_button_positions(std::span<const MetaTemplateButtonConfig> buttons) {
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (buttons[i].type == "quick_reply") positions.push_back(i);
  }
  return positions;
}

// [quick_reply, quick_reply, url] gives positions {0,1}, one run at the start, and passes. [url,
// quick_reply, url] gives {1}, one run touching neither end, and fails. [quick_reply, url,
// quick_reply] gives {0,2}, which is not one run.
bool is_valid_meta_button_combination(std::span<const MetaTemplateButtonConfig> buttons) {
  auto count = [&](std::string_view type) {
    return std::ranges::count_if(buttons, [type](const auto& button) { return button.type == type; });
  };
  if (count("url") > 2 || count("phone_number") > 1 || count("voice_call") > 1 || count("copy_code") > 1 ||
      count("flow") > 1)
    return false;
  const std::vector<std::size_t> quick = quick_reply_button_positions(buttons);
  if (quick.empty()) return true;
  const bool one_run = quick.back() - quick.front() + 1 == quick.size();
  return one_run && (quick.front() == 0 || quick.back() == buttons.size() - 1);
}

bool meta_button_needs_value(const MetaTemplateButtonConfig& button) {
  if (button.type == "url") return meta_button_url_type(button) == MetaButtonUrlType::kDynamic;
  if (button.type == "flow" || button.type == "copy_code" || button.type == "quick_reply") return true;
  if (button.type == "voice_call") return button.ttl_minutes.has_value() || !blank(button.value);
  return false;
}

Status validate_campaign_meta_config(const CampaignDraftInput& draft) {
  const MetaTemplateConfig& config = draft.meta_template_config;
  if (config.parameter_format != "named" && config.parameter_format != "numbered")
    return invalid("the Meta template variable format must be Name or Number");
  LP_TRY_STATUS(check_body(draft));
  // An empty footer passes; any "{{" in it fails, whatever follows.
  if (count_code_points(config.footer) > kMaxFooter || config.footer.find("{{") != std::string::npos)
    return invalid("Meta template footers must be static text up to 60 characters");
  LP_TRY_STATUS(check_header(draft));
  if (config.buttons.size() > kMaxButtons) return invalid("Meta templates can configure at most 10 buttons");
  if (!is_valid_meta_button_combination(config.buttons)) return invalid("the Meta template button combination is invalid");
  if (!std::ranges::all_of(config.buttons, button_passes))
    return invalid("the Meta template button configuration is invalid");
  return {};
}

}  // namespace lumapost::campaigns
