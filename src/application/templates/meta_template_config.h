// MetaTemplateConfig: how a message is sent as a Meta message template (parameter format, body
// parameters, header, footer, buttons). Templates store it, campaign drafts carry it and
// occasions read it; `meta_config_reader.h` reads it from stored text or a command argument.
//
// The types hold what was read, unjudged: words such as the parameter format or a button type
// are checked by the operations that use them. A default-constructed value is the default
// configuration of a campaign (`default_campaign_meta_config`).
//
// Thread-safety: plain values and pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumapost::templates {

struct MetaTemplateParameterMapping {
  std::string key;
  std::string value;

  bool operator==(const MetaTemplateParameterMapping&) const = default;
};

struct MetaTemplateHeaderConfig {
  std::string type = "none";
  std::string text;
  std::optional<MetaTemplateParameterMapping> parameter;
  std::string latitude;  // texts, never numbers: kept exactly as the user wrote them
  std::string longitude;
  std::string location_name;
  std::string location_address;

  bool operator==(const MetaTemplateHeaderConfig&) const = default;
};

struct MetaTemplateButtonConfig {
  std::string type;
  std::string text;
  std::string value;
  std::optional<std::string> url_type;
  std::optional<std::uint32_t> ttl_minutes;
  std::string flow_action_data;  // a JSON object written out as text

  bool operator==(const MetaTemplateButtonConfig&) const = default;
};

struct MetaTemplateConfig {
  std::string parameter_format = "numbered";
  std::vector<MetaTemplateParameterMapping> body_parameters;
  MetaTemplateHeaderConfig header;
  std::string footer;
  std::vector<MetaTemplateButtonConfig> buttons;

  bool operator==(const MetaTemplateConfig&) const = default;
};

// Parameter format "numbered", no body parameters, header "none" with empty texts and no
// parameter, empty footer, no buttons. (A template's default differs: see
// `default_template_meta_config`.)
MetaTemplateConfig default_campaign_meta_config();

// The members of each type, in their fixed order (which is also the positional order).
enum class MetaTemplateConfigField { kParameterFormat, kBodyParameters, kHeader, kFooter, kButtons };
enum class MetaHeaderConfigField { kType, kText, kParameter, kLatitude, kLongitude, kLocationName, kLocationAddress };
enum class MetaButtonConfigField { kType, kText, kValue, kUrlType, kTtlMinutes, kFlowActionData };

// The field a JSON member name stands for, compared exactly ("ParameterFormat" names none), or
// nullopt when it names none.
std::optional<MetaTemplateConfigField> meta_template_config_field(std::string_view name);
std::optional<MetaHeaderConfigField> meta_header_config_field(std::string_view name);
std::optional<MetaButtonConfigField> meta_button_config_field(std::string_view name);

// True iff `text`, trimmed of Unicode white space, is an absolute http or https URL with a host
// by the WHATWG URL rules, and `text` holds no "{{" (a URL with a placeholder is a dynamic URL,
// not a web address).
bool classify_meta_button_url(std::string_view text);

}  // namespace lumapost::templates
