// The live app-lock state, held in AppState behind its own mutex.
#pragma once

#include <cstdint>
#include <optional>

namespace lumapost {

struct AppLockRuntime {
  std::optional<std::int64_t> blocked_until;  // ms since the epoch; unlock refused until then
  std::int64_t auto_lock_minutes = 0;         // 0 disables the idle lock
  std::int64_t last_activity_ms = 0;
  bool enabled = false;
  bool locked = false;
  bool lock_on_minimize = false;
  std::uint8_t failed_attempts = 0;
};

}  // namespace lumapost
