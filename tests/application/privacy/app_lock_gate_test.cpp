/*
 * Tests the lock gate that invoke_command applies before dispatch. When the lock is enabled and
 * the idle time since last_activity_ms reaches auto_lock_minutes, the gate sets the runtime to
 * locked and refuses every non-exempt command with one fixed reply. The fixture shares a fake
 * clock with the state, and enable() places last activity a chosen number of milliseconds before
 * the clock's current time. Separate tests cover the saturating idle arithmetic of apply_idle_lock
 * and the exact-name exemption list.
 */
#include "application/privacy/app_lock_gate.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "application/app_state.h"
#include "commands/invoke.h"
#include "fakes/fake_clock.h"

namespace lumapost {
namespace {

// The refused reply, compared as one whole string.
constexpr const char* kLocked =
    R"({"code":"AUTHENTICATION_REQUIRED","messageKey":"errors.authenticationRequired","retryable":true,"detailSafe":"app is locked"})";
// One minute in milliseconds, so an interval of 5 minutes is 300,000 ms.
constexpr std::int64_t kMinute = 60'000;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

class AppLockGate : public ::testing::Test {
 protected:
  AppLockGate() { state_.clock = clock_; }

  // The lock enabled and unlocked, last activity `idle_ms` before now.
  void enable(std::int64_t minutes, std::int64_t idle_ms, bool locked = false) {
    auto& r = state_.app_lock.runtime;
    r.enabled = true;
    r.locked = locked;
    r.auto_lock_minutes = minutes;
    r.last_activity_ms = clock_->now_ms() - idle_ms;
  }
  InvokeReply call(std::string_view name, std::string_view args = "{}") {
    // Only the state is supplied to the command environment, and the remaining members are left
    // null or false.
    return invoke_command(CommandEnv{&state_, nullptr, nullptr, false}, name, args);
  }
  bool locked() const { return state_.app_lock.runtime.locked; }

  std::shared_ptr<testing::FakeClock> clock_ = std::make_shared<testing::FakeClock>();
  AppState state_;
};

TEST_F(AppLockGate, IdleTimeEqualToTheIntervalLocksAndOneMillisecondLessPasses) {
  // An idle time of 299,999 ms is below the 300,000 ms interval, so the call passes.
  enable(5, 5 * kMinute - 1);
  EXPECT_NE(call("database_health").json, kLocked);
  EXPECT_FALSE(locked());
  clock_->advance(1);  // idle time now exactly 300,000 ms
  EXPECT_EQ(call("database_health").json, kLocked);
  EXPECT_TRUE(locked());
  clock_->advance(-10 * kMinute);  // still locked until an unlock, whatever the clock says
  EXPECT_EQ(call("database_health").json, kLocked);
}

TEST_F(AppLockGate, FifteenMinuteBoundary) {
  // Fifteen minutes is 900,000 ms, and reaching that value exactly locks.
  enable(15, 900'000 - 1);
  EXPECT_FALSE(call("list_jobs").json == kLocked);
  enable(15, 900'000);
  EXPECT_EQ(call("list_jobs").json, kLocked);
}

TEST_F(AppLockGate, RefusedCallsAreNotDecodedAndUnknownNamesAreRefusedToo) {
  enable(5, 0, /*locked=*/true);
  // The arguments are truncated JSON, yet the reply is the lock refusal rather than a decode
  // error, because the gate runs first.
  EXPECT_EQ(call("list_jobs", "{\"query\":").json, kLocked);
  EXPECT_EQ(call("no_such_command").json, kLocked);
  // The lock and activity commands are not exempt either.
  EXPECT_EQ(call("lock_app").json, kLocked);
  EXPECT_EQ(call("touch_security_session").json, kLocked);
  // Names are matched exactly, so the upper-case form gets a command-error reply.
  EXPECT_EQ(call("LIST_JOBS").kind, InvokeReply::Kind::kCommandError);
}

TEST_F(AppLockGate, UnlockAndStatusPassWhileLocked) {
  enable(5, 0, /*locked=*/true);
  // The unlock call gets past the gate, but the runtime stays locked afterwards.
  EXPECT_NE(call("unlock_app", R"({"input":{"pin":"123456"}})").json, kLocked);
  EXPECT_NE(call("get_security_status").json, kLocked);
  EXPECT_TRUE(locked());
}

TEST_F(AppLockGate, RulesThatNeverLock) {
  struct Case {
    const char* what;
    bool enabled;
    std::int64_t minutes;
    std::int64_t last_activity;
  };
  const std::int64_t now = clock_->now_ms();
  const Case cases[] = {
      {"lock not enabled", false, 5, now - 100 * kMinute},
      {"interval 0", true, 0, kMin},
      {"clock set back", true, 5, now + kMinute},
      {"huge interval saturates instead of wrapping negative", true, kMax, now - 1000 * kMinute},
  };
  for (const auto& c : cases) {
    // Resetting the runtime keeps one case's locked flag from carrying over into the next.
    state_.app_lock.runtime = AppLockRuntime{};
    state_.app_lock.runtime.enabled = c.enabled;
    state_.app_lock.runtime.auto_lock_minutes = c.minutes;
    state_.app_lock.runtime.last_activity_ms = c.last_activity;
    EXPECT_NE(call("database_health").json, kLocked) << c.what;
    EXPECT_FALSE(locked()) << c.what;
  }
}

TEST(AppLockIdleRule, SubtractionSaturatesInsteadOfOverflowing) {
  AppLockRuntime r;
  r.enabled = true;
  r.auto_lock_minutes = 60;
  r.last_activity_ms = kMin;  // now - kMin overflows: saturates to the largest idle time
  // kMax minus kMin saturates to the largest idle time, which exceeds 60 minutes.
  apply_idle_lock(r, kMax);
  EXPECT_TRUE(r.locked);

  AppLockRuntime back;
  back.enabled = true;
  back.auto_lock_minutes = 5;
  back.last_activity_ms = kMax;  // now - kMax saturates to the smallest idle time
  apply_idle_lock(back, kMin);
  EXPECT_FALSE(back.locked);
}

TEST(AppLockGateNames, OnlyTheTwoLockScreenCommandsAreExempt) {
  EXPECT_TRUE(is_exempt_from_app_lock("unlock_app"));
  EXPECT_TRUE(is_exempt_from_app_lock("get_security_status"));
  // Trailing space, changed case and a truncated prefix are all refused, since exemption needs an
  // exact match.
  for (const char* name : {"lock_app", "touch_security_session", "unlock_app ", "Unlock_app", "unlock_ap"}) {
    EXPECT_FALSE(is_exempt_from_app_lock(name)) << name;
  }
}

}  // namespace
}  // namespace lumapost
