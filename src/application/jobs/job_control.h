// The user's control of one job behind the `control_job` command: pause, resume, cancel, retry.
//
// JSON form of the input: JobControlInput {jobId: string, action: string}; the answer is the
// job's JobRecord after the action (see job_record.h).
//
// Allowed source statuses (anything else is Conflict "the job cannot perform that action from its
// current state"):  pause: pending, running · resume: paused · cancel: pending, running, paused ·
// retry: failed. On a running job pause and cancel only set the request flag its handler honours.
//
// Thread-safety: takes the database lock itself; safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "application/jobs/job_record.h"

namespace lumapost {

struct JobControlInput {
  std::string job_id;
  std::string action;
};

enum class JobAction { kPause, kResume, kCancel, kRetry };

// Exact, case-sensitive, untrimmed; anything else is Validation "unsupported job action".
[[nodiscard]] Result<JobAction> parse_job_action(std::string_view action);
const char* job_action_text(JobAction action);

[[nodiscard]] Status check_job_action_allowed(std::string_view status, JobAction action);

// Puts a paused job back in the queue, due at once (?1 now, ?2 the job), with its pause and
// cancel requests cleared; campaign control resumes a campaign's job with the same statement.
inline constexpr char kResumeJobSql[] =
    "UPDATE jobs SET status = 'pending', pause_requested = 0, cancel_requested = 0, scheduled_at = ?1, "
    "completed_at = NULL, updated_at = ?1 WHERE id = ?2";

// The attempt limit a retry gives: attempt_count + min(max_attempts, 3).
constexpr std::int64_t retried_max_attempts(std::int64_t attempt_count, std::int64_t max_attempts) {
  return attempt_count + (max_attempts < 3 ? max_attempts : 3);
}

// Checks the id ("job id is required" when blank) and the action before touching the database,
// then in one transaction changes the job, mirrors the action into its campaigns or import
// sessions, mirrors an immediate cancel into its export, backup or restore record, and writes the
// audit event "job.<action>". After the commit a backup job that is cancelled (or asked to
// cancel) forgets its stored passphrase. Answers load_job_record of the job; NotFound for an
// unknown id.
[[nodiscard]] Result<JobRecord> control_job_record(AppState& state, const JobControlInput& input);

}  // namespace lumapost
