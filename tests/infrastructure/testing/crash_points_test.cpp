/*
 * Checks that a crash-point spec of the form point:n parses into a name and a positive pass count,
 * and that malformed specs give no value. In builds with test hooks, two death tests cover the
 * process side. Passing a named point ends the process with code 137 on its nth pass, while
 * earlier passes and other points go by. A malformed LUMAPOST_TEST_CRASH_AT exits with code 2 and
 * a usage message.
 */
#include "infrastructure/testing/crash_points.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace lumapost::testing {
namespace {

TEST(CrashPointSpecs, ReadsPointAndPassOrRefuses) {
  EXPECT_EQ(parse_crash_point_spec("after_attempt_commit:300"), (CrashPointSpec{"after_attempt_commit", 300}));
  EXPECT_EQ(parse_crash_point_spec("in_run_completion:1"), (CrashPointSpec{"in_run_completion", 1}));
  // Refused: empty text, a missing separator or count, an empty name, zero, a negative count,
  // trailing characters, an upper-case or spaced name, and a twenty-digit count.
  for (const char* bad : {"", "after_attempt_commit", "after_attempt_commit:", ":3", "after_attempt_commit:0",
                          "after_attempt_commit:-1", "after_attempt_commit:3x", "After:3", "a b:3",
                          "after_attempt_commit:99999999999999999999"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(parse_crash_point_spec(bad), std::nullopt);
  }
}

#ifdef LUMAPOST_TEST_HOOKS
// Each death test runs in a child that reads the variable afresh.
TEST(CrashPoints, EndsTheProcessOnTheNthPassOfItsPointOnly) {
  // The point is passed three times with a different point in between. The message after the
  // second pass must appear, and the third pass must end the process with 137 before exit(0) is
  // reached.
  EXPECT_EXIT(
      {
        setenv("LUMAPOST_TEST_CRASH_AT", "after_attempt_commit:3", 1);
        pass_crash_point(kCrashAfterAttemptCommit);
        pass_crash_point(kCrashAfterTransportAnswer);
        pass_crash_point(kCrashAfterAttemptCommit);
        std::fputs("two passes survived\n", stderr);
        pass_crash_point(kCrashAfterAttemptCommit);
        std::exit(0);
      },
      ::testing::ExitedWithCode(137), "two passes survived");
}

TEST(CrashPoints, AMalformedValueStopsAtTheFirstPass) {
  // A value without :n makes even the first pass of an unrelated point exit with code 2.
  EXPECT_EXIT(
      {
        setenv("LUMAPOST_TEST_CRASH_AT", "after_attempt_commit", 1);
        pass_crash_point(kCrashInRunCompletion);
        std::exit(0);
      },
      ::testing::ExitedWithCode(2), "LUMAPOST_TEST_CRASH_AT must be <point>:<n>");
}

#endif

}  // namespace
}  // namespace lumapost::testing
