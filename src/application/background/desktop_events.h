// The desktop lifecycle rows of the audit trail: the window hidden or restored and the shutdown
// asked for. One INSERT each, outside any explicit transaction.
//
// Thread-safety: takes and releases the database mutex itself; call without holding it.
#pragma once

#include <string_view>

#include "domain/app_error.h"

namespace lumapost {

struct AppState;

inline constexpr std::string_view kDesktopWindowHidden = "desktop.window_hidden";
inline constexpr std::string_view kDesktopWindowRestored = "desktop.window_restored";
inline constexpr std::string_view kDesktopShutdownRequested = "desktop.shutdown_requested";

// Writes one audit_events row: a new UUIDv7 id, workspace 'local', entity 'desktop_session'/'local',
// actor 'local_user', the state clock's time, summary '{}'.
// Errors: Validation "unsupported desktop lifecycle event" for any other type (nothing written);
// the database kinds.
[[nodiscard]] Status record_desktop_event(AppState& state, std::string_view event_type);

}  // namespace lumapost
