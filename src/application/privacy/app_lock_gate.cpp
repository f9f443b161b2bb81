/*
 * Implements the command gate's app-lock check. app_lock_refuses takes the state's mutex, reads
 * the clock and lets apply_idle_lock lock an idle, unlocked session, then reports whether the
 * session is enabled and locked. The arithmetic saturates, so extreme timestamps or intervals
 * clamp instead of overflowing.
 */
#include "application/privacy/app_lock_gate.h"

#include <limits>
#include <mutex>

#include "application/app_state.h"
#include "domain/clock.h"

namespace lumapost {
namespace {

constexpr std::int64_t kMillisPerMinute = 60'000;

// Clamps toward the true result. Subtracting a negative b can only overflow upward, so max - (-1)
// gives max.
std::int64_t saturating_sub(std::int64_t a, std::int64_t b) {
  std::int64_t out;
  if (__builtin_sub_overflow(a, b, &out)) {
    return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  }
  return out;
}

// A mixed-sign overflow saturates to min and any other overflow to max, so a huge
// auto_lock_minutes times 60,000 becomes max rather than a wrapped value.
std::int64_t saturating_mul(std::int64_t a, std::int64_t b) {
  std::int64_t out;
  if (__builtin_mul_overflow(a, b, &out)) {
    return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  }
  return out;
}

}  // namespace

bool is_exempt_from_app_lock(std::string_view name) {
  return name == "unlock_app" || name == "get_security_status";
}

void apply_idle_lock(AppLockRuntime& runtime, std::int64_t now_ms) {
  if (!runtime.enabled || runtime.locked || runtime.auto_lock_minutes <= 0) return;
  const std::int64_t idle = saturating_sub(now_ms, runtime.last_activity_ms);
  const std::int64_t limit = saturating_mul(runtime.auto_lock_minutes, kMillisPerMinute);
  // Example: 5 minutes gives a 300,000 ms limit, and an idle time of exactly 300,000 locks.
  if (idle >= limit) runtime.locked = true;
}

bool app_lock_refuses(AppLockState& lock, const Clock& clock) {
  std::lock_guard guard(lock.mutex);
  apply_idle_lock(lock.runtime, clock.now_ms());
  return lock.runtime.enabled && lock.runtime.locked;
}

AppError app_locked_error() { return AppError::authentication_required("app is locked"); }

}  // namespace lumapost
