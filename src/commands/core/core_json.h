// Result writers of the start-up, desktop, preferences and integrity commands: the start-up
// snapshot (with its fixed platform values), the background status, the exit request, the
// integrity run and the database health, members in their documented order. Preferences are
// copied as the preferences module's stored text, the one form both the store and the reply use.
//
// Thread-safety: stateless.
#pragma once

#include "application/background/background_status.h"
#include "application/preferences/preferences.h"
#include "application/recovery/integrity_run.h"
#include "application/service/bootstrap.h"
#include "commands/common/result_writer.h"
#include "infrastructure/database/integrity.h"

namespace lumapost {

void write_json(json::JsonWriter& w, const DatabaseHealth& health);
void write_json(json::JsonWriter& w, const ExitRequestResult& result);
void write_json(json::JsonWriter& w, const BackgroundStatus& status);
void write_json(json::JsonWriter& w, const IntegrityRun& run);
void write_json(json::JsonWriter& w, const BootstrapSnapshot& snapshot);
void write_json(json::JsonWriter& w, const Preferences& preferences);

}  // namespace lumapost
