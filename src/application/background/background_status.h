// What the user interface shows about the program running in the background, and the answer to
// an exit request.
//
// JSON member order (fixed; the UI relies on it; written by commands/core/core_json.h):
//   BackgroundStatus: systemTrayAvailable, workerRunning, activeJobs, pendingJobs, runningJobs,
//     pausedJobs, failedJobs, notificationsEnabled, launchAtStartup, closeBehavior, windowState,
//     messagingReceiveInBackground, allowedJobTypes
//   ExitRequestResult: activeJobs, runningJobs, requiresConfirmation
// systemTrayAvailable is always true and messagingReceiveInBackground always false;
// allowedJobTypes lists the six job types that may run while the window is closed.
//
// Thread-safety: the loaders take and release the database mutex themselves.
#pragma once

#include <cstdint>
#include <string>

#include "application/background/job_status_counts.h"
#include "domain/app_error.h"

namespace lumapost {

struct AppState;

struct BackgroundStatus {
  bool worker_running = false;
  JobStatusCounts counts;
  bool notifications_enabled = false;
  bool launch_at_startup = false;
  std::string close_behavior;  // "tray", "quit" or "minimize" as stored
  std::string window_state;    // "hidden", "minimized" or "visible"
};

struct ExitRequestResult {
  std::int64_t active_jobs = 0;
  std::int64_t running_jobs = 0;
  bool requires_confirmation = false;  // active_jobs > 0
};

// Preferences, then counts. Errors: the preference loader's and the count query's.
[[nodiscard]] Result<BackgroundStatus> load_background_status(AppState& state, bool worker_running,
                                                              std::string window_state);

ExitRequestResult exit_request_result(const JobStatusCounts& counts);

}  // namespace lumapost
