// The security status as the channel writes it: every member in order.
#include "commands/privacy/privacy_json.h"

#include <gtest/gtest.h>

namespace lumapost {
namespace {

TEST(PrivacyJson, WritesTheSecurityStatusInItsMemberOrder) {
  SecurityStatus status;
  EXPECT_EQ(to_json_text(status),
            R"({"appLockEnabled":false,"isLocked":false,"autoLockMinutes":0,"lockOnMinimize":false,)"
            R"("failedAttempts":0,"retryAfterSeconds":0,"secureStorageAvailable":false,"locale":"en"})");
  status = {.app_lock_enabled = true,
            .is_locked = true,
            .auto_lock_minutes = 5,
            .lock_on_minimize = true,
            .failed_attempts = 200,  // held in one byte, written as a number
            .retry_after_seconds = 30,
            .secure_storage_available = true,
            .locale = "ms"};
  EXPECT_EQ(to_json_text(status),
            R"({"appLockEnabled":true,"isLocked":true,"autoLockMinutes":5,"lockOnMinimize":true,)"
            R"("failedAttempts":200,"retryAfterSeconds":30,"secureStorageAvailable":true,"locale":"ms"})");
}

}  // namespace
}  // namespace lumapost
