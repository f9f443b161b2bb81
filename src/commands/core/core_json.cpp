#include "commands/core/core_json.h"

#include "application/preferences/preferences_json.h"
#include "commands/accounts/accounts_json.h"

namespace lumapost {

void write_json(json::JsonWriter& w, const DatabaseHealth& health) {
  w.begin_object()
      .key("status").value(health.status)
      .key("schemaVersion").value(health.schema_version)
      .key("integrity").value(health.integrity)
      .key("foreignKeyViolations").value(health.foreign_key_violations)
      .end_object();
}

void write_json(json::JsonWriter& w, const ExitRequestResult& result) {
  w.begin_object()
      .key("activeJobs").value(result.active_jobs)
      .key("runningJobs").value(result.running_jobs)
      .key("requiresConfirmation").value(result.requires_confirmation)
      .end_object();
}

void write_json(json::JsonWriter& w, const BackgroundStatus& s) {
  w.begin_object()
      .key("systemTrayAvailable").value(true)
      .key("workerRunning").value(s.worker_running)
      .key("activeJobs").value(s.counts.active)
      .key("pendingJobs").value(s.counts.pending)
      .key("runningJobs").value(s.counts.running)
      .key("pausedJobs").value(s.counts.paused)
      .key("failedJobs").value(s.counts.failed)
      .key("notificationsEnabled").value(s.notifications_enabled)
      .key("launchAtStartup").value(s.launch_at_startup)
      .key("closeBehavior").value(s.close_behavior)
      .key("windowState").value(s.window_state)
      .key("messagingReceiveInBackground").value(false)
      .key("allowedJobTypes")
      .begin_array();
  for (const char* type : {"campaign_send", "contact_import", "data_export", "backup", "restore", "retention"}) {
    w.value(type);
  }
  w.end_array().end_object();
}

void write_json(json::JsonWriter& w, const IntegrityRun& run) {
  w.begin_object()
      .key("id").value(run.id)
      .key("trigger").value(run.trigger)
      .key("status").value(run.status)
      .key("checkedAt").value(run.checked_at)
      .key("database");
  write_json(w, run.database);
  w.key("walBusy").value(run.wal_busy)
      .key("walLogFrames").value(run.wal_log_frames)
      .key("walCheckpointedFrames").value(run.wal_checkpointed_frames)
      .key("recovered");
  write_json(w, run.recovered);
  w.key("attention");
  write_json(w, run.attention);
  w.end_object();
}
void write_json(json::JsonWriter& w, const BootstrapSnapshot& s) {
  const ActiveAccountSummary& a = s.account;
  w.begin_object().key("workspaceName").value(s.workspace_name).key("preferences");
  write_json(w, s.preferences);
  w.key("counts")
      .begin_object()
      .key("contacts").value(s.counts.contacts)
      .key("activeCampaigns").value(s.counts.active_campaigns)
      .key("recentFailures").value(s.counts.recent_failures)
      .end_object()
      .key("account")
      .begin_object()
      .key("id").value(a.id)
      .key("displayName").value(a.display_name)
      .key("identityDisplay").value(a.identity_display)
      .key("connectionState").value(a.connection_state)
      .key("transportType").value(a.transport_type)
      .key("supportsText").value(a.supports_text)
      .end_object()
      .key("accountContext");
  write_json(w, s.account_context);
  w.key("accounts");
  write_json(w, s.accounts);
  w.key("platform")
      .begin_object()
      .key("systemTray").value(true)
      .key("launchAtStartup").value(true)
      .key("backgroundLongRunningJobs").value(true)
      .key("localNotifications").value(true)
      .key("fileSystemExport").value(true)
      .key("shareSheet").value(false)
      .key("biometricAuth").value(false)
      .key("messagingTransportReceiveBackground").value(false)
      .key("windowCloseBehavior").value(true)
      .end_object()
      .key("database");
  write_json(w, s.database);
  w.key("recovery");
  write_json(w, s.recovery);
  w.end_object();
}
void write_json(json::JsonWriter& w, const Preferences& preferences) { w.raw(preferences_json(preferences)); }

}  // namespace lumapost
