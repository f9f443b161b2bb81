// The stored preferences read under the database mutex, which is released before returning, so
// that the window, tray and status code never hold it across their next step.
//
// Thread-safety: call without holding the database mutex.
#pragma once

#include "application/preferences/preferences.h"

namespace lumapost {

struct AppState;

// Errors: those of load_preferences.
[[nodiscard]] Result<Preferences> read_stored_preferences(AppState& state);

}  // namespace lumapost
