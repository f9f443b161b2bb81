// Start-up step 6: the app-lock state comes from privacy_settings, so an enabled lock starts locked.
#include <gtest/gtest.h>

#include "app/setup_hooks.h"
#include "fakes/memory_secure_store.h"
#include "support/expected_matchers.h"
#include "support/test_app.h"

namespace lumapost {
namespace {

// Each round builds its own TestApp, so the first round's settings never leak into the second.
// With the lock off, auto_lock_minutes keeps the row's value, expected here to be 15, and the 1234
// passed in comes back unchanged as last_activity_ms.
TEST(SetupAppLock, StartsLockedExactlyWhenTheLockIsEnabled) {
  for (const bool enabled : {false, true}) {
    testing::TestApp t;
    t.exec(enabled ? "UPDATE privacy_settings SET app_lock_enabled = 1, auto_lock_minutes = 5"
                   : "UPDATE privacy_settings SET app_lock_enabled = 0");
    testing::MemorySecureStore store;
    auto runtime = setup_hooks::load_app_lock_runtime(*t.state->db->lock(), &store, 1234);
    ASSERT_TRUE(runtime.has_value()) << format_app_error(runtime.error());
    EXPECT_EQ(runtime->enabled, enabled);
    EXPECT_EQ(runtime->locked, enabled);
    EXPECT_EQ(runtime->last_activity_ms, 1234);
    EXPECT_EQ(runtime->auto_lock_minutes, enabled ? 5 : 15);
  }
}

// A null credential store fails the start with an internal error instead of loading the settings.
TEST(SetupAppLock, WithoutACredentialStoreTheStartFails) {
  testing::TestApp t;
  EXPECT_THAT(setup_hooks::load_app_lock_runtime(*t.state->db->lock(), nullptr, 1),
              testing::IsError(ErrorKind::kInternal, "credential store is unavailable"));
}

}  // namespace
}  // namespace lumapost
