/*
 * Reads jobs of workspace 'local': one record by id, the per-status summary and a bare status
 * lookup. job_record_from_row decodes twenty columns by position, so it depends on the exact order
 * of LP_JOB_RECORD_COLUMNS, which the list shares. Functions taking AppState lock the database
 * themselves; the others expect the caller's lock.
 */
#include "application/jobs/job_record.h"

#include "application/app_state.h"
#include "application/jobs/internal_job_record_columns.h"
#include "infrastructure/database/row_reads.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost {
namespace {

constexpr char kLoadJobSql[] = "SELECT " LP_JOB_RECORD_COLUMNS " FROM jobs j WHERE j.id = ? AND j.workspace_id = 'local'";

// In SQLite a comparison yields 0 or 1, so each sum counts matches, and coalesce turns the null
// sum over no rows into 0. Cancelled jobs fall in no column.
constexpr char kSummarySql[] =
    "SELECT coalesce(sum(status IN ('pending', 'running', 'paused')), 0), coalesce(sum(status = 'pending'), 0), "
    "coalesce(sum(status = 'running'), 0), coalesce(sum(status = 'paused'), 0), "
    "coalesce(sum(status = 'failed'), 0), coalesce(sum(status = 'completed'), 0) "
    "FROM jobs WHERE workspace_id = 'local'";

constexpr char kStatusByIdSql[] = "SELECT status FROM jobs WHERE id = ?";

std::optional<bool> optional_flag(const db::Statement& row, int column) {
  // A NULL column becomes nullopt rather than false, so an unset value stays distinct from "not
  // retryable".
  if (row.is_null(column)) return std::nullopt;
  return row.column_int64(column) != 0;
}

}  // namespace

JobRecord job_record_from_row(const db::Statement& row) {
  JobRecord r;
  r.id = row.column_text(0);
  r.job_type = row.column_text(1);
  r.status = row.column_text(2);
  r.priority = row.column_int64(3);
  r.progress_current = row.column_int64(4);
  r.progress_total = row.column_int64(5);
  r.progress_message_key = row.column_optional_text(6);
  r.scheduled_at = row.column_optional_int64(7);
  r.started_at = row.column_optional_int64(8);
  r.completed_at = row.column_optional_int64(9);
  r.attempt_count = row.column_int64(10);
  r.max_attempts = row.column_int64(11);
  // Flags are stored as integers, and any nonzero value reads as true.
  r.pause_requested = row.column_int64(12) != 0;
  r.cancel_requested = row.column_int64(13) != 0;
  r.last_error_code = row.column_optional_text(14);
  r.last_error_detail_safe = row.column_optional_text(15);
  r.last_error_retryable = optional_flag(row, 16);
  // The checkpoint subquery column, which is 0 when the job has no checkpoints.
  r.checkpoint_sequence = row.column_int64(17);
  r.created_at = row.column_int64(18);
  r.updated_at = row.column_int64(19);
  return r;
}

Result<JobRecord> load_job_record(AppState& state, const std::string& job_id) {
  auto db = state.db->lock();
  // query_found supplies NotFound when no row matches; the lambda only decodes the row that was
  // found.
  return db::query_found(*db, kLoadJobSql, {job_id},
                         [](const db::Statement& row) -> Result<JobRecord> { return job_record_from_row(row); });
}

Result<JobSummary> read_job_summary(db::Connection& connection) {
  LP_TRY(auto select, connection.prepare(kSummarySql));
  LP_TRY_STATUS(select.step_row());
  return JobSummary{select.column_int64(0), select.column_int64(1), select.column_int64(2),
                    select.column_int64(3), select.column_int64(4), select.column_int64(5)};
}

Result<JobSummary> read_job_status_counts(AppState& state) {
  auto db = state.db->lock();
  return read_job_summary(*db);
}

Result<std::optional<std::string>> read_job_status_by_id(db::Connection& connection, const std::string& job_id) {
  LP_TRY(auto select, connection.prepare(kStatusByIdSql));
  select.bind(1, job_id);
  LP_TRY(bool found, select.step());
  // A missing row is a successful empty answer rather than an error, so callers can skip a job
  // that no longer exists.
  if (!found) return std::optional<std::string>{};
  return std::optional<std::string>{select.column_text(0)};
}

}  // namespace lumapost
