/*
 * Builds the starting AppLockRuntime from the local privacy_settings row. Only when the lock is
 * enabled does it also read the attempt state kept in the secure store. The stored text is decoded
 * strictly through kAttemptTable. A missing entry leaves the counters at their defaults, while an
 * unreadable one blocks unlocking for a fixed interval from now.
 */
#include "application/privacy/app_lock_loader.h"

#include <algorithm>

#include "infrastructure/database/sqlite.h"
#include "infrastructure/json/decode.h"
#include "infrastructure/json/json_reader.h"
#include "platform/secure_store.h"

namespace lumapost {

namespace {

using json::field;
constexpr json::FieldSpec<PersistedAttemptState> kAttemptFields[] = {
    field<&PersistedAttemptState::failed_attempts>("failedAttempts"),
    field<&PersistedAttemptState::blocked_until>("blockedUntil"),
};
constexpr json::RecordTable<PersistedAttemptState> kAttemptTable{"PersistedAttemptState", kAttemptFields};

constexpr std::int64_t kUnreadableBlockMs = 30'000;
// Loaded failure counts are capped here, so a stored 9 starts at 4.
constexpr std::uint8_t kMaxLoadedAttempts = 4;

constexpr std::string_view kSelectPrivacySettings =
    "SELECT app_lock_enabled, auto_lock_minutes, lock_on_minimize FROM privacy_settings "
    "WHERE workspace_id = 'local'";

}  // namespace

std::optional<PersistedAttemptState> read_persisted_attempt_state(std::string_view text) {
  auto value = json::read_stored_json(text);
  if (!value) return std::nullopt;
  PersistedAttemptState state;
  if (!json::decode_record(*value, state, kAttemptTable, false)) return std::nullopt;
  return state;
}

Result<AppLockRuntime> load_app_lock_runtime(db::Connection& connection, SecureStore& store, std::int64_t now_ms) {
  LP_TRY(auto statement, connection.prepare(kSelectPrivacySettings));
  LP_TRY_STATUS(statement.step_row());
  AppLockRuntime runtime;
  runtime.enabled = statement.column_int64(0) != 0;
  runtime.auto_lock_minutes = statement.column_int64(1);
  runtime.lock_on_minimize = statement.column_int64(2) != 0;
  // An enabled lock always starts locked. Activity is dated to the load, so the idle rule counts
  // from start-up.
  runtime.locked = runtime.enabled;
  runtime.last_activity_ms = now_ms;
  if (!runtime.enabled) return runtime;

  auto entry = store.get_secret(kAppLockAttemptStateEntry);
  if (!entry) return fail(AppError::internal(entry.error()));
  if (!*entry) return runtime;
  if (auto state = read_persisted_attempt_state(**entry)) {
    runtime.failed_attempts = std::min(state->failed_attempts, kMaxLoadedAttempts);
    // Only a block still in the future is kept. One at or before now is dropped, so
    // retry_after_seconds reads 0.
    if (state->blocked_until && *state->blocked_until > now_ms) runtime.blocked_until = state->blocked_until;
  } else {
    runtime.blocked_until = now_ms + kUnreadableBlockMs;
  }
  return runtime;
}

}  // namespace lumapost
