// Test builds start the program's clock at LUMAPOST_TEST_CLOCK_START_MS and let it run on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "app/lumapost_process.h"
#include "app/setup_hooks.h"
#include "support/expected_matchers.h"

namespace lumapost {
namespace {

using testing::IsError;
using testing::IsOk;

constexpr std::int64_t kStartMs = 1'741'910'400'000;  // 2025-03-14 00:00 UTC

class SetupTestClock : public ::testing::Test {
 protected:
  void TearDown() override { ::unsetenv("LUMAPOST_TEST_CLOCK_START_MS"); }
};

TEST_F(SetupTestClock, StartsAtTheGivenInstantAndRunsOn) {
  ::setenv("LUMAPOST_TEST_CLOCK_START_MS", std::to_string(kStartMs).c_str(), 1);
  auto clock = setup_hooks::make_clock();
  ASSERT_THAT(clock, IsOk());
  const std::int64_t first = (*clock)->now_ms();
  EXPECT_GE(first, kStartMs);
  EXPECT_LT(first, kStartMs + 60'000);
  EXPECT_GE((*clock)->now_ms(), first);
}

TEST_F(SetupTestClock, WithoutTheVariableItIsTheSystemClock) {
  auto clock = setup_hooks::make_clock();
  ASSERT_THAT(clock, IsOk());
  EXPECT_EQ(clock->get(), &SystemClock::instance());
}

TEST_F(SetupTestClock, RefusesAValueThatIsNotWholeMilliseconds) {
  for (const char* bad : {"soon", "1741910400000ms", "17419104e5", " 1741910400000"}) {
    SCOPED_TRACE(bad);
    ::setenv("LUMAPOST_TEST_CLOCK_START_MS", bad, 1);
    EXPECT_THAT(setup_hooks::make_clock(),
                IsError(ErrorKind::kValidation, "LUMAPOST_TEST_CLOCK_START_MS must be whole milliseconds since the epoch"));
  }
}

// The whole program reads it: the start-up recovery run is stamped from the test clock.
TEST_F(SetupTestClock, InvokeStampsTheStartupRecoveryFromIt) {
  auto dir = testing::fresh_data_dir("test-clock");
  ::setenv("LUMAPOST_TEST_CLOCK_START_MS", std::to_string(kStartMs).c_str(), 1);
  testing::LumapostProcess process({"--data-dir", dir.string(), "--invoke", "bootstrap_app", "{}"});
  auto result = process.finish();
  ::unsetenv("LUMAPOST_TEST_CLOCK_START_MS");
  std::filesystem::remove_all(dir);
  ASSERT_EQ(result.exit_code, 0) << result.out;
  const auto snapshot = nlohmann::json::parse(result.out, nullptr, false);
  ASSERT_TRUE(snapshot["recovery"]["checkedAt"].is_number_integer()) << result.out;
  const std::int64_t checked_at = snapshot["recovery"]["checkedAt"];
  // The process may run slowly on a loaded machine; the system clock would be years away.
  EXPECT_GE(checked_at, kStartMs);
  EXPECT_LT(checked_at, kStartMs + 3'600'000);
}

}  // namespace
}  // namespace lumapost
