// What a job handler returns to the worker (`JobOutcome`) and how it describes a failure
// (`JobFailure`). Plain values; thread-safe to copy.
#pragma once

#include <cstdint>
#include <string>

namespace lumapost {

// A failed attempt: whether trying again may help, an UPPER_SNAKE code and an English sentence
// that may be shown to the user. Handlers return fixed texts for both.
struct JobFailure {
  bool retryable = false;
  std::string code;
  std::string detail;

  bool operator==(const JobFailure&) const = default;
};

struct JobOutcome {
  enum class Kind { kCompleted, kRescheduled, kPaused, kCancelled, kFailed };

  Kind kind = Kind::kCompleted;
  std::int64_t next_run_at = 0;  // kRescheduled only (campaign jobs): ms since the epoch
  JobFailure failure;            // kFailed only

  static JobOutcome completed() { return {}; }
  static JobOutcome rescheduled(std::int64_t next_run_at) { return {Kind::kRescheduled, next_run_at, {}}; }
  static JobOutcome paused() { return {Kind::kPaused, 0, {}}; }
  static JobOutcome cancelled() { return {Kind::kCancelled, 0, {}}; }
  static JobOutcome failed(JobFailure failure) { return {Kind::kFailed, 0, std::move(failure)}; }

  bool operator==(const JobOutcome&) const = default;
};

}  // namespace lumapost
