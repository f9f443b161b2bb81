// Writing the results of the tag and lead-source commands.
//
// Thread-safety: stateless.
#pragma once

#include "application/collections/lead_sources.h"
#include "commands/results/result_writer.h"

namespace lumapost::collections {

void write_json(json::JsonWriter& w, const LeadSource& s);

}  // namespace lumapost::collections
