#include "application/background/background_status.h"

#include "application/background/stored_preferences.h"

namespace lumapost {

Result<BackgroundStatus> load_background_status(AppState& state, bool worker_running, std::string window_state) {
  LP_TRY(const Preferences preferences, read_stored_preferences(state));
  LP_TRY(const JobStatusCounts counts, read_job_status_counts(state));
  return BackgroundStatus{worker_running,
                          counts,
                          preferences.notifications,
                          preferences.launch_at_startup,
                          preferences.close_behavior,
                          std::move(window_state)};
}

nlohmann::ordered_json background_status_json(const BackgroundStatus& s) {
  nlohmann::ordered_json json;
  json["systemTrayAvailable"] = true;
  json["workerRunning"] = s.worker_running;
  json["activeJobs"] = s.counts.active;
  json["pendingJobs"] = s.counts.pending;
  json["runningJobs"] = s.counts.running;
  json["pausedJobs"] = s.counts.paused;
  json["failedJobs"] = s.counts.failed;
  json["notificationsEnabled"] = s.notifications_enabled;
  json["launchAtStartup"] = s.launch_at_startup;
  json["closeBehavior"] = s.close_behavior;
  json["windowState"] = s.window_state;
  json["messagingReceiveInBackground"] = false;
  json["allowedJobTypes"] = {"campaign_send", "contact_import", "data_export", "backup", "restore", "retention"};
  return json;
}

ExitRequestResult exit_request_result(const JobStatusCounts& counts) {
  return ExitRequestResult{counts.active, counts.running, counts.active > 0};
}

nlohmann::ordered_json exit_request_json(const ExitRequestResult& r) {
  nlohmann::ordered_json json;
  json["activeJobs"] = r.active_jobs;
  json["runningJobs"] = r.running_jobs;
  json["requiresConfirmation"] = r.requires_confirmation;
  return json;
}

}  // namespace lumapost
