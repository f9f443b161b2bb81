/*
 * Serializes a MetaTemplateConfig to compact JSON with one write_json overload per type. The
 * top-level overload calls the header overload and write_list for the two arrays. The writer is
 * taken by reference and filled in order, and meta_template_config_json finally takes its text.
 */
#include "application/templates/meta_config_writer.h"

#include <utility>

namespace lumapost::templates {
namespace {

// Overload resolution picks each element's write_json; the overloads are declared in the header,
// so they are visible here.
template <typename T>
void write_list(json::JsonWriter& w, const std::vector<T>& items) {
  w.begin_array();
  for (const T& item : items) write_json(w, item);
  w.end_array();
}

}  // namespace

void write_json(json::JsonWriter& w, const MetaTemplateParameterMapping& mapping) {
  w.begin_object().key("key").value(mapping.key).key("value").value(mapping.value).end_object();
}

void write_json(json::JsonWriter& w, const MetaTemplateHeaderConfig& header) {
  w.begin_object().key("type").value(header.type).key("text").value(header.text).key("parameter");
  // The parameter key is always written, so reading the text back clears a header parameter that
  // was absent.
  if (header.parameter) {
    write_json(w, *header.parameter);
  } else {
    w.null();
  }
  w.key("latitude").value(header.latitude).key("longitude").value(header.longitude);
  w.key("locationName").value(header.location_name).key("locationAddress").value(header.location_address);
  w.end_object();
}

void write_json(json::JsonWriter& w, const MetaTemplateButtonConfig& button) {
  w.begin_object().key("type").value(button.type).key("text").value(button.text).key("value").value(button.value);
  // Absent button options are left out instead of written as null; reading the text back leaves
  // them at their defaults.
  if (button.url_type) w.key("urlType").value(*button.url_type);
  if (button.ttl_minutes) w.key("ttlMinutes").value(*button.ttl_minutes);
  w.key("flowActionData").value(button.flow_action_data).end_object();
}

void write_json(json::JsonWriter& w, const MetaTemplateConfig& config) {
  w.begin_object().key("parameterFormat").value(config.parameter_format).key("bodyParameters");
  write_list(w, config.body_parameters);
  w.key("header");
  write_json(w, config.header);
  w.key("footer").value(config.footer).key("buttons");
  write_list(w, config.buttons);
  w.end_object();
}

std::string meta_template_config_json(const MetaTemplateConfig& config) {
  json::JsonWriter w;
  write_json(w, config);
  // take is called on the moved writer to hand its text over.
  return std::move(w).take();
}

}  // namespace lumapost::templates
