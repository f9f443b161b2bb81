/*
 * Implements the lock-screen status, locking and activity touches on AppState's app-lock runtime.
 * Each entry point reads the clock first and changes the runtime under the app-lock mutex. Each
 * then replies through load_security_status, which reapplies the idle rule and reads the verifier
 * entry and the stored locale. Because stored_locale takes the database mutex while the app-lock
 * mutex is held, the app-lock mutex is always taken first. lock_app_now writes its audit row
 * through record_privacy_audit with only the database mutex held.
 */
#include "application/privacy/app_lock_session.h"

#include <limits>

#include "application/app_state.h"
#include "application/audit/audit_log.h"
#include "application/privacy/app_lock_gate.h"
#include "domain/ids.h"

namespace lumapost {
namespace {

constexpr std::string_view kVerifierEntry = "app-lock-verifier";

std::int64_t saturating_sub(std::int64_t a, std::int64_t b) {
  std::int64_t out = 0;
  if (__builtin_sub_overflow(a, b, &out)) {
    return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  }
  return out;
}

// Falls back to "en" when any of these hold: there is no database, the query fails to prepare or
// step, no preferences row exists, or the value is SQL NULL. The coalesce already covers a missing
// $.locale member.
std::string stored_locale(AppState& state) {
  if (state.db == nullptr) return "en";
  auto db = state.db->lock();
  auto select = db->prepare(
      "SELECT coalesce(json_extract(value_json,'$.locale'),'en') FROM app_settings "
      "WHERE workspace_id='local' AND key='preferences'");
  if (!select) return "en";
  auto row = select->step();
  if (!row || !*row || select->is_null(0)) return "en";
  return select->column_text(0);
}

// REQUIRES: the app-lock mutex held; `runtime` has had the idle rule applied.
SecurityStatus status_of(AppState& state, const AppLockRuntime& runtime, std::int64_t now) {
  SecurityStatus status;
  status.app_lock_enabled = runtime.enabled;
  status.is_locked = runtime.enabled && runtime.locked;
  status.auto_lock_minutes = runtime.auto_lock_minutes;
  status.lock_on_minimize = runtime.lock_on_minimize;
  status.failed_attempts = runtime.failed_attempts;
  status.retry_after_seconds = retry_after_seconds(runtime.blocked_until, now);
  // Counts as available when a store exists and the verifier lookup returns without error, whether
  // or not the entry holds a value.
  status.secure_storage_available =
      state.secure_store != nullptr && state.secure_store->get_secret(kVerifierEntry).has_value();
  status.locale = stored_locale(state);
  return status;
}

}  // namespace

std::int64_t retry_after_seconds(std::optional<std::int64_t> blocked_until, std::int64_t now_ms) {
  if (!blocked_until) return 0;
  const std::int64_t left = saturating_sub(*blocked_until, now_ms);
  // Example: 1,500 ms left gives 1 + 1 = 2 seconds, and exactly 2,000 gives 2. A deadline at or
  // before now gives 0.
  if (left <= 0) return 0;
  // Rounded up without overflowing near the 64-bit limit.
  return left / 1000 + (left % 1000 != 0 ? 1 : 0);
}

SecurityStatus load_security_status(AppState& state) {
  const std::int64_t now = state.clock->now_ms();
  std::lock_guard lock(state.app_lock.mutex);
  apply_idle_lock(state.app_lock.runtime, now);
  return status_of(state, state.app_lock.runtime, now);
}

Result<SecurityStatus> lock_app_now(AppState& state) {
  // Locking repeats harmlessly. A disabled lock stays unlocked, but the audit row is still
  // written. The app-lock mutex is released before the database lock is taken, and the row carries
  // the time read before either.
  const std::int64_t now = state.clock->now_ms();
  {
    std::lock_guard lock(state.app_lock.mutex);
    if (state.app_lock.runtime.enabled) state.app_lock.runtime.locked = true;
  }
  {
    auto db = state.db->lock();
    LP_TRY_STATUS(
        record_privacy_audit(*db, *state.clock, "security.app_lock.locked", "privacy_settings", "local", now, "{}"));
  }
  return load_security_status(state);
}

Result<SecurityStatus> touch_app_lock_session(AppState& state) {
  const std::int64_t now = state.clock->now_ms();
  {
    std::lock_guard lock(state.app_lock.mutex);
    AppLockRuntime& runtime = state.app_lock.runtime;
    // A session that is already locked is refused before the idle rule runs, and the idle rule
    // itself may lock it now. Only a touch that passes both checks moves last_activity_ms, so a
    // late touch cannot postpone an idle lock that is already due.
    if (runtime.enabled && runtime.locked) return fail(AppError::authentication_required("app is locked"));
    apply_idle_lock(runtime, now);
    if (runtime.enabled && runtime.locked) return fail(AppError::authentication_required("app is locked"));
    runtime.last_activity_ms = now;
  }
  return load_security_status(state);
}

// The actor is the active local profile, when one is chosen.
Status record_privacy_audit(db::Connection& connection, const Clock& clock, std::string_view event_type,
                            std::string_view entity_type, std::string_view entity_id, std::int64_t occurred_at,
                            std::string_view summary_json) {
  static constexpr char kActiveProfile[] =
      "SELECT active_profile_id FROM workspace_profile_context WHERE workspace_id = 'local'";
  LP_TRY(db::Statement profile, connection.prepare(kActiveProfile));
  // With no context row, and likewise with a NULL active_profile_id, the audit row has no actor.
  LP_TRY(const bool has_context, profile.step());
  const std::optional<std::string> actor = has_context ? profile.column_optional_text(0) : std::nullopt;
  return record_audit_event(connection, clock,
                            AuditEvent{.event_type = event_type,
                                       .entity_type = entity_type,
                                       .entity_id = entity_id,
                                       .occurred_at = occurred_at,
                                       .actor_id = actor ? std::optional<std::string_view>(*actor) : std::nullopt,
                                       .summary_json = summary_json});
}

}  // namespace lumapost
