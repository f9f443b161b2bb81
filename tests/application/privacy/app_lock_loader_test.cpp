/*
 * Tests load_app_lock_runtime, which builds the startup lock state from the privacy_settings row
 * and, only when the lock is enabled, from the attempt-state secret. An enabled lock starts
 * locked, with attempts and any future block taken from the secret. An unreadable secret falls
 * back to zero attempts and a block until 30 s after now. A missing row or a failing store makes
 * the load fail.
 */
#include "application/privacy/app_lock_loader.h"

#include <gtest/gtest.h>

#include "fakes/fake_clock.h"
#include "fakes/memory_secure_store.h"
#include "support/expected_matchers.h"
#include "support/migrated_connection.h"

namespace lumapost {
namespace {

using testing::IsError;
using testing::IsErrorKind;
using testing::IsOk;

// A fixed start time in milliseconds, passed to the loader as now and expected back as
// last_activity_ms.
constexpr std::int64_t kNow = 1'767'225'600'000;

// The migrated database without its default privacy row, so each test writes the row it needs.
class AppLockLoader : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_THAT(connection_->execute("DELETE FROM privacy_settings"), IsOk()); }

  // Writes the single 'local' row with updated_at 0, in place of the default row that SetUp
  // deleted.
  void insert_row(bool enabled, int minutes, bool on_minimize) {
    auto s = connection_->prepare(
        "INSERT INTO privacy_settings (workspace_id, app_lock_enabled, auto_lock_minutes, lock_on_minimize, "
        "updated_at) VALUES ('local', ?, ?, ?, 0)");
    ASSERT_THAT(s, IsOk());
    ASSERT_THAT(s->bind(1, enabled).bind(2, minutes).bind(3, on_minimize).run(), IsOk());
  }
  Result<AppLockRuntime> load() { return load_app_lock_runtime(*connection_, store_, kNow); }

  testing::FakeClock clock_{kNow};
  testing::MigratedConnection connection_{clock_};
  testing::MemorySecureStore store_;
};

TEST_F(AppLockLoader, DisabledLockStartsUnlockedWithoutReadingTheAttemptState) {
  insert_row(false, 30, false);
  // A garbage secret would cause the unreadable fallback block, so no block proves the disabled
  // lock never read it.
  ASSERT_TRUE(store_.set_secret(kAppLockAttemptStateEntry, "garbage"));
  auto r = load();
  ASSERT_THAT(r, IsOk());
  EXPECT_FALSE(r->enabled);
  EXPECT_FALSE(r->locked);
  EXPECT_EQ(r->auto_lock_minutes, 30);
  EXPECT_FALSE(r->lock_on_minimize);
  EXPECT_EQ(r->failed_attempts, 0);
  EXPECT_FALSE(r->blocked_until);
  EXPECT_EQ(r->last_activity_ms, kNow);
}

TEST_F(AppLockLoader, EnabledLockStartsLocked) {
  insert_row(true, 5, true);
  auto r = load();
  ASSERT_THAT(r, IsOk());
  EXPECT_TRUE(r->enabled);
  EXPECT_TRUE(r->locked);
  EXPECT_TRUE(r->lock_on_minimize);
  EXPECT_EQ(r->failed_attempts, 0);
  EXPECT_FALSE(r->blocked_until);
}

TEST_F(AppLockLoader, AttemptStateEntries) {
  struct Case {
    const char* stored;
    std::uint8_t attempts;
    std::optional<std::int64_t> blocked_until;
  };
  // The fallback for an unreadable secret is zero attempts and a block lasting 30,000 ms past now.
  const std::optional<std::int64_t> kUnreadable = kNow + 30'000;
  const Case cases[] = {
      {R"({"failedAttempts":2,"blockedUntil":null})", 2, std::nullopt},
      {R"({"failedAttempts":9})", 4, std::nullopt},                         // cut to 4
      {R"({"failedAttempts":0,"blockedUntil":1})", 0, std::nullopt},        // past block: none
      {R"({"failedAttempts":0,"blockedUntil":99999999999999})", 0, 99999999999999},
      {R"({"failedAttempts":3,"other":true})", 3, std::nullopt},            // unknown keys ignored
      {R"([1,null])", 1, std::nullopt},                                     // array form
      {R"({"blockedUntil":null})", 0, kUnreadable},                         // no failedAttempts
      {R"({"failedAttempts":1,"failedAttempts":2})", 0, kUnreadable},       // duplicate key
      {R"({"failedAttempts":256})", 0, kUnreadable},                        // out of range
      {R"({"failedAttempts":-1})", 0, kUnreadable},
      {R"([1])", 0, kUnreadable},
      {"not json", 0, kUnreadable},
  };
  // One enabled row is written, and then the secret is rewritten for each case.
  insert_row(true, 15, true);
  for (const auto& c : cases) {
    ASSERT_TRUE(store_.set_secret(kAppLockAttemptStateEntry, c.stored));
    auto r = load();
    ASSERT_THAT(r, IsOk()) << c.stored;
    EXPECT_EQ(r->failed_attempts, c.attempts) << c.stored;
    EXPECT_EQ(r->blocked_until, c.blocked_until) << c.stored;
    EXPECT_TRUE(r->locked) << c.stored;
  }
}

TEST_F(AppLockLoader, FailuresEndTheStart) {
  // SetUp removed the row, so the load fails with kDatabase.
  EXPECT_THAT(load(), IsErrorKind(ErrorKind::kDatabase));  // no row
  insert_row(true, 15, true);
  // A failing store ends the load with kInternal because the lock is enabled and needs the secret.
  store_.set_failing(true);
  EXPECT_THAT(load(), IsError(ErrorKind::kInternal, "the operating system secure store is unavailable"));
}

}  // namespace
}  // namespace lumapost
