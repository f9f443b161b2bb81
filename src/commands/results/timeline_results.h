// Writing the results of the note and timeline commands: `Note`, `TimelineEvent` and
// `TimelinePage`, each with every key present in the order the timeline module declares them.
//
// Thread-safety: stateless.
#pragma once

#include "application/timeline/records.h"
#include "commands/results/result_writer.h"

namespace lumapost::timeline {

void write_json(json::JsonWriter& w, const Note& n);
void write_json(json::JsonWriter& w, const TimelineEvent& e);
void write_json(json::JsonWriter& w, const TimelinePage& p);

}  // namespace lumapost::timeline
