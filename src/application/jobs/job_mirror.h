// The records a job serves follow the job: campaigns of a `campaign_send` job, import sessions of
// a `contact_import` job, and the `export_jobs`, `backup_records` and `restore_records` rows of the
// portability jobs. Every function runs inside the caller's transaction, under its lock.
//
// Status vocabulary of the portability records: `export_jobs` and `backup_records` take the job's
// status as it is; `restore_records` only knows validated, queued, restoring, completed, failed
// and cancelled, so its job's statuses map as
//   pending -> queued, paused -> queued, running -> restoring,
//   completed -> completed, failed -> failed, cancelled -> cancelled.
// A record that already reads "completed" is never changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "domain/app_error.h"

namespace lumapost {
namespace db {
class Connection;
}

// The value a portability record of `job_type` shows for a job in `job_status`.
std::string portability_record_status(std::string_view job_type, std::string_view job_status);

// Sets every campaign (campaign_send) or import session (contact_import) row of the job to
// `status`, with `completed_at` = now when that is "cancelled", null for a campaign set "running"
// (otherwise kept) and `updated_at` = now. Other job types: nothing.
[[nodiscard]] Status mirror_status_into_served_records(db::Connection& connection, const std::string& job_id,
                                                       std::string_view job_type, std::string_view status,
                                                       std::int64_t now);

// Same as above for campaigns only (the worker's cancellation of a campaign job).
[[nodiscard]] Status mirror_status_into_campaigns(db::Connection& connection, const std::string& job_id,
                                                  std::string_view status, std::int64_t now);

// A job failed for good: its campaigns that are not cancelled become "failed", its import
// sessions that are neither completed nor cancelled become "failed", both with completed_at and
// updated_at = now.
[[nodiscard]] Status mirror_final_failure_into_served_records(db::Connection& connection, const std::string& job_id,
                                                              std::string_view job_type, std::int64_t now);

// Copies the job's current status (mapped as above) into its portability record rows. Other job
// types, and a job that no longer exists: nothing.
[[nodiscard]] Status mirror_job_status_into_portability_record(db::Connection& connection, const std::string& job_id,
                                                               std::string_view job_type);

}  // namespace lumapost
