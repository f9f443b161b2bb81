// The app-lock session: the status the lock screen reads, locking, and activity touches.
// Unlocking and configuring the PIN come with the PIN verifier.
//
// Thread-safety: each operation takes the app-lock mutex and, where it reads or writes the
// database, the database mutex after it (never the other way round).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/app_error.h"
#include "domain/clock.h"

namespace lumapost {

struct AppState;
namespace db {
class Connection;
}

// Written as {appLockEnabled, isLocked, autoLockMinutes, lockOnMinimize, failedAttempts,
// retryAfterSeconds, secureStorageAvailable, locale}, in that order.
struct SecurityStatus {
  bool app_lock_enabled = false;
  bool is_locked = false;
  std::int64_t auto_lock_minutes = 0;
  bool lock_on_minimize = false;
  std::uint8_t failed_attempts = 0;
  std::int64_t retry_after_seconds = 0;
  bool secure_storage_available = false;
  std::string locale = "en";
};

// Seconds until `blocked_until`, rounded up; 0 when no block is in force.
std::int64_t retry_after_seconds(std::optional<std::int64_t> blocked_until, std::int64_t now_ms);

// Applies the idle rule and reads the status. Never fails.
SecurityStatus load_security_status(AppState& state);

// Locks when the lock is enabled and writes "security.app_lock.locked" (on every call).
[[nodiscard]] Result<SecurityStatus> lock_app_now(AppState& state);

// Records activity while unlocked; AuthenticationRequired "app is locked" once locked.
[[nodiscard]] Result<SecurityStatus> touch_app_lock_session(AppState& state);

// One audit row of the privacy subsystem; `summary_json` is a compact JSON object.
// REQUIRES: the database mutex held.
[[nodiscard]] Status record_privacy_audit(db::Connection& connection, const Clock& clock, std::string_view event_type,
                                          std::string_view entity_type, std::string_view entity_id,
                                          std::int64_t occurred_at, std::string_view summary_json);

}  // namespace lumapost
