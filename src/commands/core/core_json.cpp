/*
 * Writes the JSON replies of the core commands. Each LP_RECORD_WRITER list gives a member and its
 * output key in the order the keys are emitted. Some keys do not come from the record at all:
 * systemTrayAvailable is written as true, messagingReceiveInBackground as false, allowedJobTypes
 * as a fixed list, and platform from a default-built PlatformCapabilities. Nested records such as
 * counts and account are written through their own write_json overloads. Preferences are spliced
 * in as raw text from preferences_json rather than written member by member.
 */
#include "commands/core/core_json.h"

#include "application/preferences/preferences_json.h"
#include "commands/accounts/accounts_json.h"
#include "infrastructure/json/field_writer.h"

namespace lumapost {

LP_RECORD_WRITER(DatabaseHealth, out<&R::status>("status"), out<&R::schema_version>("schemaVersion"),
                 out<&R::integrity>("integrity"), out<&R::foreign_key_violations>("foreignKeyViolations"))

LP_RECORD_WRITER(ExitRequestResult, out<&R::active_jobs>("activeJobs"), out<&R::running_jobs>("runningJobs"),
                 out<&R::requires_confirmation>("requiresConfirmation"))

namespace {

// The status argument is unused. Every call writes the same six names in the same order.
void write_allowed_job_types(json::JsonWriter& w, const BackgroundStatus&) {
  w.begin_array();
  for (const char* type : {"campaign_send", "contact_import", "data_export", "backup", "restore", "retention"}) {
    w.value(type);
  }
  w.end_array();
}

}  // namespace

// A two-member out<> reads a field of the nested `counts` struct and writes it at the top level.
// The five job counts therefore appear as sibling keys, not as a nested object.
LP_RECORD_WRITER(BackgroundStatus, {"systemTrayAvailable", [](json::JsonWriter& w, const R&) { w.value(true); }},
                 out<&R::worker_running>("workerRunning"), out<&R::counts, &JobStatusCounts::active>("activeJobs"),
                 out<&R::counts, &JobStatusCounts::pending>("pendingJobs"),
                 out<&R::counts, &JobStatusCounts::running>("runningJobs"),
                 out<&R::counts, &JobStatusCounts::paused>("pausedJobs"),
                 out<&R::counts, &JobStatusCounts::failed>("failedJobs"),
                 out<&R::notifications_enabled>("notificationsEnabled"),
                 out<&R::launch_at_startup>("launchAtStartup"), out<&R::close_behavior>("closeBehavior"),
                 out<&R::window_state>("windowState"),
                 {"messagingReceiveInBackground", [](json::JsonWriter& w, const R&) { w.value(false); }},
                 {"allowedJobTypes", &write_allowed_job_types})

LP_RECORD_WRITER(IntegrityRun, out<&R::id>("id"), out<&R::trigger>("trigger"), out<&R::status>("status"),
                 out<&R::checked_at>("checkedAt"), out<&R::database>("database"), out<&R::wal_busy>("walBusy"),
                 out<&R::wal_log_frames>("walLogFrames"), out<&R::wal_checkpointed_frames>("walCheckpointedFrames"),
                 out<&R::recovered>("recovered"), out<&R::attention>("attention"))

// Parts of the bootstrap snapshot, written only inside it.
static LP_RECORD_WRITER(WorkspaceCounts, out<&R::contacts>("contacts"), out<&R::active_campaigns>("activeCampaigns"),
                        out<&R::recent_failures>("recentFailures"))

static LP_RECORD_WRITER(ActiveAccountSummary, out<&R::id>("id"), out<&R::display_name>("displayName"),
                        out<&R::identity_display>("identityDisplay"), out<&R::connection_state>("connectionState"),
                        out<&R::transport_type>("transportType"), out<&R::supports_text>("supportsText"))

namespace {

// What this desktop build offers, the same for every workspace.
struct PlatformCapabilities {
  // These defaults are exactly the values sent, because write_platform builds the struct with no
  // arguments. Changing one changes every start-up snapshot.
  bool system_tray = true;
  bool launch_at_startup = true;
  bool background_long_running_jobs = true;
  bool local_notifications = true;
  bool file_system_export = true;
  bool share_sheet = false;
  bool biometric_auth = false;
  bool messaging_transport_receive_background = false;
  bool window_close_behavior = true;
};

// The key order follows the member order of the struct above, one key per member.
LP_RECORD_WRITER(PlatformCapabilities, out<&R::system_tray>("systemTray"),
                 out<&R::launch_at_startup>("launchAtStartup"),
                 out<&R::background_long_running_jobs>("backgroundLongRunningJobs"),
                 out<&R::local_notifications>("localNotifications"),
                 out<&R::file_system_export>("fileSystemExport"), out<&R::share_sheet>("shareSheet"),
                 out<&R::biometric_auth>("biometricAuth"),
                 out<&R::messaging_transport_receive_background>("messagingTransportReceiveBackground"),
                 out<&R::window_close_behavior>("windowCloseBehavior"))

void write_platform(json::JsonWriter& w, const BootstrapSnapshot&) { write_json(w, PlatformCapabilities{}); }

}  // namespace

// "platform" is written by a function rather than from a member, so the snapshot record needs no
// platform field.
LP_RECORD_WRITER(BootstrapSnapshot, out<&R::workspace_name>("workspaceName"), out<&R::preferences>("preferences"),
                 out<&R::counts>("counts"), out<&R::account>("account"),
                 out<&R::account_context>("accountContext"), out<&R::accounts>("accounts"),
                 {"platform", &write_platform}, out<&R::database>("database"), out<&R::recovery>("recovery"))

void write_json(json::JsonWriter& w, const Preferences& preferences) { w.raw(preferences_json(preferences)); }

}  // namespace lumapost
