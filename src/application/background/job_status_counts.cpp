#include "application/background/job_status_counts.h"

#include "app/app_state.h"

namespace lumapost {

Result<JobStatusCounts> read_job_status_counts(AppState& state) {
  auto db = state.db->lock();
  LP_TRY(auto statement, db->prepare("SELECT sum(CASE WHEN status IN ('pending','running','paused') THEN 1 ELSE 0 END), "
                                     "sum(CASE WHEN status = 'pending' THEN 1 ELSE 0 END), "
                                     "sum(CASE WHEN status = 'running' THEN 1 ELSE 0 END), "
                                     "sum(CASE WHEN status = 'paused' THEN 1 ELSE 0 END), "
                                     "sum(CASE WHEN status = 'failed' THEN 1 ELSE 0 END) "
                                     "FROM jobs WHERE workspace_id = 'local'"));
  LP_TRY_STATUS(statement.step_row());
  // sum() over no rows is NULL, which counts as 0.
  const auto count = [&statement](int column) { return statement.column_optional_int64(column).value_or(0); };
  return JobStatusCounts{count(0), count(1), count(2), count(3), count(4)};
}

Result<bool> has_active_jobs(AppState& state) {
  LP_TRY(const JobStatusCounts counts, read_job_status_counts(state));
  return counts.active > 0;
}

}  // namespace lumapost
