/*
 * Gathers the background status from stored preferences and job counts, and derives from job
 * counts whether exiting needs the user's confirmation.
 */
#include "application/background/background_status.h"

#include "application/background/stored_preferences.h"

namespace lumapost {

Result<BackgroundStatus> load_background_status(AppState& state, bool worker_running, std::string window_state) {
  LP_TRY(const Preferences preferences, read_stored_preferences(state));
  LP_TRY(const JobStatusCounts counts, read_job_status_counts(state));
  // The preferences are read before the counts; each read takes and releases the database lock
  // itself.
  return BackgroundStatus{worker_running,
                          counts,
                          preferences.notifications,
                          preferences.launch_at_startup,
                          preferences.close_behavior,
                          std::move(window_state)};
}

ExitRequestResult exit_request_result(const JobStatusCounts& counts) {
  // Only active jobs decide confirmation: active 2 and running 0 still require it, while active 0
  // does not.
  return ExitRequestResult{counts.active, counts.running, counts.active > 0};
}

}  // namespace lumapost
