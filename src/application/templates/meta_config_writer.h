// Writing a Meta template configuration as compact JSON: the text stored in
// `campaigns.meta_template_config_json` and the `metaTemplateConfig` of a returned draft.
//
// Every member is written, in the fixed order of the types: a header's absent `parameter` as
// null, while a button's absent `urlType` and `ttlMinutes` are left out. Members skipped when
// the configuration was read are not written back.
//
// Thread-safety: pure functions.
#pragma once

#include <string>

#include "application/templates/meta_template_config.h"
#include "infrastructure/json/json_writer.h"

namespace lumapost::templates {

void write_json(json::JsonWriter& w, const MetaTemplateParameterMapping& mapping);
void write_json(json::JsonWriter& w, const MetaTemplateHeaderConfig& header);
void write_json(json::JsonWriter& w, const MetaTemplateButtonConfig& button);
void write_json(json::JsonWriter& w, const MetaTemplateConfig& config);

// The configuration as one compact JSON text.
[[nodiscard]] std::string meta_template_config_json(const MetaTemplateConfig& config);

}  // namespace lumapost::templates
