/*
 * Reduces the shared job count query to whether anything is active.
 */
#include "application/background/job_status_counts.h"

namespace lumapost {

Result<bool> has_active_jobs(AppState& state) {
  LP_TRY(const JobStatusCounts counts, read_job_status_counts(state));
  return counts.active > 0;
}

}  // namespace lumapost
