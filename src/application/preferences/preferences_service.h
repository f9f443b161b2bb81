// The preferences service: reading the stored record and the validated save that also applies
// launch at start-up and notifications through the desktop adapter and copies the unknown-consent
// policy into consent_settings.
//
//   auto db = state.db->lock();
//   LP_TRY(Preferences current, load_preferences(*db));       // caller holds the database lock
//
//   LP_TRY(Preferences saved, save_preferences_record(state, std::move(edited)));  // no lock held
//
// Thread-safety: save_preferences_record takes the database mutex itself, twice and briefly, and
// never holds it while the desktop adapter runs; call it without holding that mutex.
#pragma once

#include "application/preferences/preferences.h"

namespace lumapost {

struct AppState;
namespace db {
class Connection;
}

// Reads the stored record. REQUIRES: the caller holds the database mutex.
// Database (kind by SQLite's code) when the query fails or no row exists (no fallback to the
// defaults); Internal "invalid stored preferences: " + the parser's message when the stored text
// cannot be read.
[[nodiscard]] Result<Preferences> load_preferences(db::Connection& connection);

// Validates, applies and stores a complete record; returns it unchanged. In order:
//   1. validate_preferences: Validation, nothing touched.
//   2. load the stored record: its error, nothing touched.
//   3. launchAtStartup changed: set_launch_at_startup(new); failure -> Internal(adapter text).
//   4. notifications turned on: ensure_notifications_available; failure -> launch at start-up
//      put back when step 3 changed it (that failure ignored), then Conflict(adapter text).
//   5. one deferred transaction: upsert the app_settings row and set consent_settings'
//      unknown_consent_policy, both with the same time. Failure -> rolled back, launch at start-up
//      put back when step 3 changed it, the database error returned.
// Turning notifications off or leaving them calls nothing; no audit row is written.
[[nodiscard]] Result<Preferences> save_preferences_record(AppState& state, Preferences preferences);

}  // namespace lumapost
