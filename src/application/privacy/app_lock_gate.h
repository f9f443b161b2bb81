// The command gate's view of the app lock: the idle rule and the refusal of a locked session.
//
// Every command but `unlock_app` and `get_security_status` passes `app_lock_refuses` first.
// The gate holds the app-lock mutex only for the clock read and the idle rule, and never
// records activity: `last_activity_ms` moves only through the app-lock commands.
//
// Thread-safety: `app_lock_refuses` takes the state's own mutex; `apply_idle_lock` requires it held.
#pragma once

#include <cstdint>
#include <string_view>

#include "application/privacy/app_lock_runtime.h"
#include "domain/app_error.h"

namespace lumapost {

struct AppLockState;
class Clock;

// True iff `name` is one of the two commands the lock screen needs ("unlock_app",
// "get_security_status"); compared byte for byte.
bool is_exempt_from_app_lock(std::string_view name);

// The idle rule: when enabled, unlocked and the interval is above 0 minutes, locks once
// now - last_activity_ms (saturating) reaches auto_lock_minutes * 60,000 (saturating).
// Equality locks; a clock set back (negative idle time) never does.
// REQUIRES: the app-lock mutex held.
void apply_idle_lock(AppLockRuntime& runtime, std::int64_t now_ms);

// Applies the idle rule under the mutex and answers whether the session is enabled and locked.
bool app_lock_refuses(AppLockState& lock, const Clock& clock);

// The refusal: AUTHENTICATION_REQUIRED, retryable, detail "app is locked".
AppError app_locked_error();

}  // namespace lumapost
