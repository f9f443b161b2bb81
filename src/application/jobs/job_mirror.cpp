/*
 * Copies a job's status into the rows that refer to it through job_id. Campaigns and import
 * sessions get the status the caller passes. Export, backup and restore records get the job's
 * stored status, re-read inside the caller's transaction. portability_record_status maps statuses
 * only for restore records; every other status passes through. For job types without such records
 * the dispatching functions do nothing and succeed.
 */
#include "application/jobs/job_mirror.h"

#include "application/jobs/job_record.h"
#include "application/jobs/job_vocabulary.h"
#include "infrastructure/database/row_writes.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost {
namespace {

namespace jv = job_vocabulary;

// A campaign set running again (a retry of its failed job) is no longer finished.
constexpr char kMirrorCampaignsSql[] =
    "UPDATE campaigns SET status = ?1, completed_at = CASE WHEN ?1 = 'cancelled' THEN ?2 "
    "WHEN ?1 = 'running' THEN NULL ELSE completed_at END, updated_at = ?2 WHERE job_id = ?3";
// Unlike campaigns, an import session keeps its completed_at for every status other than
// cancelled.
constexpr char kMirrorImportSessionsSql[] =
    "UPDATE import_sessions SET status = ?1, completed_at = CASE WHEN ?1 = 'cancelled' THEN ?2 ELSE completed_at END, "
    "updated_at = ?2 WHERE job_id = ?3";
// A campaign already cancelled keeps that status when the job later fails for good.
constexpr char kFailCampaignsSql[] =
    "UPDATE campaigns SET status = 'failed', completed_at = ?1, updated_at = ?1 WHERE job_id = ?2 "
    "AND status <> 'cancelled'";
constexpr char kFailImportSessionsSql[] =
    "UPDATE import_sessions SET status = 'failed', completed_at = ?1, updated_at = ?1 WHERE job_id = ?2 "
    "AND status NOT IN ('completed', 'cancelled')";
// Positional parameters are status first, then job id; a record already completed is left as it
// is.
constexpr char kExportStatusSql[] = "UPDATE export_jobs SET status = ? WHERE job_id = ? AND status <> 'completed'";
constexpr char kBackupStatusSql[] = "UPDATE backup_records SET status = ? WHERE job_id = ? AND status <> 'completed'";
constexpr char kRestoreStatusSql[] =
    "UPDATE restore_records SET status = ? WHERE job_id = ? AND status <> 'completed'";

}  // namespace

std::string portability_record_status(std::string_view job_type, std::string_view job_status) {
  // Export and backup records take the job status unchanged, so "paused" stays "paused".
  if (job_type != jv::kRestore) return std::string(job_status);
  if (job_status == jv::kPending || job_status == jv::kPaused) return "queued";
  if (job_status == jv::kRunning) return "restoring";
  return std::string(job_status);
}

Status mirror_status_into_served_records(db::Connection& connection, const std::string& job_id,
                                         std::string_view job_type, std::string_view status, std::int64_t now) {
  // Binds ?1 status, ?2 now and ?3 job id, the order the mirror statements expect.
  if (job_type == jv::kCampaignSend) return db::run_bound(connection, kMirrorCampaignsSql, status, now, job_id);
  if (job_type == jv::kContactImport) {
    return db::run_bound(connection, kMirrorImportSessionsSql, status, now, job_id);
  }
  return {};
}

Status mirror_status_into_campaigns(db::Connection& connection, const std::string& job_id, std::string_view status,
                                    std::int64_t now) {
  return db::run_bound(connection, kMirrorCampaignsSql, status, now, job_id);
}

Status mirror_final_failure_into_served_records(db::Connection& connection, const std::string& job_id,
                                                std::string_view job_type, std::int64_t now) {
  if (job_type == jv::kCampaignSend) return db::run_bound(connection, kFailCampaignsSql, now, job_id);
  if (job_type == jv::kContactImport) return db::run_bound(connection, kFailImportSessionsSql, now, job_id);
  return {};
}

Status mirror_job_status_into_portability_record(db::Connection& connection, const std::string& job_id,
                                                 std::string_view job_type) {
  const char* sql = job_type == jv::kDataExport ? kExportStatusSql
                    : job_type == jv::kBackup   ? kBackupStatusSql
                    : job_type == jv::kRestore  ? kRestoreStatusSql
                                                : nullptr;
  if (sql == nullptr) return {};
  LP_TRY(auto status, read_job_status_by_id(connection, job_id));
  if (!status) return {};
  // The status is read from the jobs row, so the job's new status must already be written in this
  // transaction for the record to follow it.
  return db::run_bound(connection, sql, portability_record_status(job_type, *status), job_id);
}

}  // namespace lumapost
