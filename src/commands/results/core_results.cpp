/*
 * Writes the start-up, health, exit, background, integrity and preference results. Small records
 * are written field by field; records whose modules already produce JSON are inserted as raw text.
 */
#include "commands/results/core_results.h"

#include "application/preferences/preferences_json.h"

namespace lumapost {

void write_ordered_json(json::JsonWriter& w, const nlohmann::ordered_json& value) {
  // dump(-1) gives compact text with no indentation. false leaves non-ASCII characters as UTF-8
  // rather than escapes. The replace handler swaps invalid UTF-8 for U+FFFD instead of throwing.
  w.raw(value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void write_json(json::JsonWriter& w, const DatabaseHealth& health) {
  w.begin_object()
      .key("status").value(health.status)
      .key("schemaVersion").value(health.schema_version)
      .key("integrity").value(health.integrity)
      .key("foreignKeyViolations").value(health.foreign_key_violations)
      .end_object();
}

void write_json(json::JsonWriter& w, const ExitRequestResult& result) {
  w.begin_object()
      .key("activeJobs").value(result.active_jobs)
      .key("runningJobs").value(result.running_jobs)
      .key("requiresConfirmation").value(result.requires_confirmation)
      .end_object();
}

void write_json(json::JsonWriter& w, const BackgroundStatus& status) {
  write_ordered_json(w, background_status_json(status));
}
void write_json(json::JsonWriter& w, const IntegrityRun& run) { write_ordered_json(w, integrity_run_json(run)); }
void write_json(json::JsonWriter& w, const BootstrapSnapshot& snapshot) {
  write_ordered_json(w, bootstrap_snapshot_json(snapshot));
}
// preferences_json already yields text, so it goes in raw without an ordered_json step.
void write_json(json::JsonWriter& w, const Preferences& preferences) { w.raw(preferences_json(preferences)); }

}  // namespace lumapost
