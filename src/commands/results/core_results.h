// Result writers of the start-up, desktop, preferences and integrity commands.
//
// The records that their modules already encode as nlohmann::ordered_json (the start-up
// snapshot, the integrity run, the background status) are bridged here, in one place,
// by copying the module's compact text as one value; the small ones are written directly.
//
// Thread-safety: stateless.
#pragma once

#include <nlohmann/json.hpp>

#include "application/background/background_status.h"
#include "application/preferences/preferences.h"
#include "application/recovery/integrity_run.h"
#include "application/service/bootstrap.h"
#include "commands/results/result_writer.h"
#include "infrastructure/database/integrity.h"

namespace lumapost {

// A module's ordered JSON as one value (invalid UTF-8 is replaced, never thrown).
void write_ordered_json(json::JsonWriter& w, const nlohmann::ordered_json& value);

void write_json(json::JsonWriter& w, const DatabaseHealth& health);
void write_json(json::JsonWriter& w, const ExitRequestResult& result);
void write_json(json::JsonWriter& w, const BackgroundStatus& status);
void write_json(json::JsonWriter& w, const IntegrityRun& run);
void write_json(json::JsonWriter& w, const BootstrapSnapshot& snapshot);
void write_json(json::JsonWriter& w, const Preferences& preferences);

}  // namespace lumapost
