// Crash points: places where a test of whole runs can end the process abruptly, to prove that
// what was committed before survives and nothing is done twice after a restart.
//
// In builds with LUMAPOST_TEST_HOOKS, the environment variable LUMAPOST_TEST_CRASH_AT set to
// "<point>:<n>" makes the n-th pass (counted from 1) through `point` end the process at once with
// _exit(137), the status of a killed process: no destructor, no flush, no rollback. A malformed
// value ends the process on the first pass with status 2 and a message on stderr, so that a test
// never runs believing it set a crash. In other builds `pass_crash_point` does nothing.
//
//   pass_crash_point(kCrashAfterAttemptCommit);  // after the COMMIT of a send attempt
//
// Thread-safety: `pass_crash_point` may be called from any thread; the variable is read once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumapost {

inline constexpr std::string_view kCrashAfterAttemptCommit = "after_attempt_commit";
inline constexpr std::string_view kCrashAfterTransportAnswer = "after_transport_answer";
inline constexpr std::string_view kCrashInSnapshotTransaction = "in_snapshot_transaction";
inline constexpr std::string_view kCrashInRunCompletion = "in_run_completion";
inline constexpr std::string_view kCrashBetweenLanguageGroups = "between_language_groups";

struct CrashPointSpec {
  std::string point;
  std::uint64_t pass = 0;  // 1 or more

  bool operator==(const CrashPointSpec&) const = default;
};

// "<point>:<n>": a non-empty point of [a-z_] and n a decimal number from 1; nullopt otherwise.
[[nodiscard]] std::optional<CrashPointSpec> parse_crash_point_spec(std::string_view text);

void pass_crash_point(std::string_view point);

}  // namespace lumapost
