// Loading the app-lock state at start-up from the `privacy_settings` row of workspace 'local'
// and, when the lock is enabled, the persisted attempt state of the credential store.
//
// When the lock is enabled the session starts locked. An unreadable attempt state (bad JSON, a
// repeated member, a value out of range, no failedAttempts) starts a 30,000 ms block instead
// of failing the start.
//
// Thread-safety: call with the database lock held, before the state is shared.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "application/privacy/app_lock_runtime.h"
#include "domain/app_error.h"

namespace lumapost {

namespace db {
class Connection;
}
class SecureStore;

inline constexpr std::string_view kAppLockAttemptStateEntry = "app-lock-attempt-state";

// {failedAttempts: 0..255, blockedUntil: ms or null}, also read from [failedAttempts, blockedUntil].
struct PersistedAttemptState {
  std::uint8_t failed_attempts = 0;
  std::optional<std::int64_t> blocked_until;
};

// The stored text read strictly; nullopt when it is unreadable.
std::optional<PersistedAttemptState> read_persisted_attempt_state(std::string_view text);

// Database failures (also a missing row) keep their database kind; a credential-store failure
// with the lock enabled is Internal with the store's message.
[[nodiscard]] Result<AppLockRuntime> load_app_lock_runtime(db::Connection& connection, SecureStore& store,
                                                           std::int64_t now_ms);

}  // namespace lumapost
