// The fixed words of the job queue: job types with the priority and attempt limit their enqueuers
// set, job statuses and attempt outcomes. Plain constants; thread-safe.
#pragma once

#include <cstdint>
#include <string_view>

namespace lumapost::job_vocabulary {

// Job types (the `job_type` column). `validation` is allowed by the schema but never claimed.
inline constexpr std::string_view kRestore = "restore";
inline constexpr std::string_view kCampaignSend = "campaign_send";
inline constexpr std::string_view kBackup = "backup";
inline constexpr std::string_view kContactImport = "contact_import";
inline constexpr std::string_view kRetention = "retention";
inline constexpr std::string_view kDataExport = "data_export";
inline constexpr std::string_view kValidation = "validation";

struct JobTypeDefaults {
  std::string_view job_type;
  std::int64_t priority;
  std::int64_t max_attempts;
};

// What each enqueuer writes at insert; higher priorities are claimed first.
inline constexpr JobTypeDefaults kJobTypeDefaults[] = {
    {kRestore, 100, 1},      {kCampaignSend, 50, 5}, {kBackup, 30, 3},
    {kContactImport, 20, 3}, {kRetention, 20, 3},    {kDataExport, 15, 3},
};

// Job statuses (the `status` column).
inline constexpr std::string_view kPending = "pending";
inline constexpr std::string_view kRunning = "running";
inline constexpr std::string_view kPaused = "paused";
inline constexpr std::string_view kCompleted = "completed";
inline constexpr std::string_view kFailed = "failed";
inline constexpr std::string_view kCancelled = "cancelled";

// Attempt outcomes (the `job_attempts.outcome` column).
inline constexpr std::string_view kOutcomeCompleted = "completed";
inline constexpr std::string_view kOutcomeRetryScheduled = "retry_scheduled";
inline constexpr std::string_view kOutcomeFailed = "failed";
inline constexpr std::string_view kOutcomePaused = "paused";
inline constexpr std::string_view kOutcomeCancelled = "cancelled";
inline constexpr std::string_view kOutcomeShutdown = "shutdown";
inline constexpr std::string_view kOutcomeInterrupted = "interrupted";

// The types whose records in `export_jobs`, `backup_records` or `restore_records` follow the job.
inline bool is_portability_job_type(std::string_view type) {
  return type == kDataExport || type == kBackup || type == kRestore;
}

inline bool is_terminal_status(std::string_view status) {
  return status == kCompleted || status == kFailed || status == kCancelled;
}

}  // namespace lumapost::job_vocabulary
