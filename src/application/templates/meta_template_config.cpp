/*
 * Maps JSON member names to field enumerations, gives the default campaign configuration and
 * decides whether a button's text is a web link. field_named scans a name table in order and casts
 * the index it finds to the enumeration, so each table must list its names in the enumeration's
 * order. An unknown name, including one spelled with different letter case, gives none.
 */
#include "application/templates/meta_template_config.h"

#include <array>
#include <cstddef>

#include "infrastructure/http/web_url.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::templates {
namespace {

template <typename Field, std::size_t N>
std::optional<Field> field_named(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == name) return static_cast<Field>(i);
  }
  return std::nullopt;
}

// In the order of the field enumerations.
constexpr std::array<std::string_view, 5> kConfigMembers = {"parameterFormat", "bodyParameters", "header", "footer",
                                                            "buttons"};
constexpr std::array<std::string_view, 7> kHeaderMembers = {"type",      "text",         "parameter",      "latitude",
                                                            "longitude", "locationName", "locationAddress"};
constexpr std::array<std::string_view, 6> kButtonMembers = {"type",    "text",       "value",
                                                            "urlType", "ttlMinutes", "flowActionData"};

}  // namespace

// The value-initialized config, so every member holds its type's default.
MetaTemplateConfig default_campaign_meta_config() { return MetaTemplateConfig{}; }

std::optional<MetaTemplateConfigField> meta_template_config_field(std::string_view name) {
  return field_named<MetaTemplateConfigField>(kConfigMembers, name);
}

std::optional<MetaHeaderConfigField> meta_header_config_field(std::string_view name) {
  return field_named<MetaHeaderConfigField>(kHeaderMembers, name);
}

std::optional<MetaButtonConfigField> meta_button_config_field(std::string_view name) {
  return field_named<MetaButtonConfigField>(kButtonMembers, name);
}

bool classify_meta_button_url(std::string_view text) {
  // Any text containing "{{" is refused before parsing, so text with a placeholder is never
  // classified as a link.
  if (text.find("{{") != std::string_view::npos) return false;
  // Read as a browser reads it: a link Meta opens must be one by the WHATWG rules.
  const auto url = parse_web_url_authority(trim_unicode(text));
  return url && (url->scheme == "http" || url->scheme == "https");
}

}  // namespace lumapost::templates
