#include "app/setup_hooks.h"

namespace lumapost::setup_hooks {
namespace {

// Column lists follow the real schema so the queries of start-up and the snapshot run unchanged;
// tables of features not yet built carry only the columns those queries read.
constexpr std::string_view kInterimSchema = R"sql(
CREATE TABLE schema_migrations(version INTEGER PRIMARY KEY, name TEXT NOT NULL, applied_at INTEGER NOT NULL);
CREATE TABLE workspaces(id TEXT PRIMARY KEY, name TEXT NOT NULL, created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL);
CREATE TABLE app_settings(workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  key TEXT NOT NULL, value_json TEXT NOT NULL CHECK (json_valid(value_json)), updated_at INTEGER NOT NULL,
  PRIMARY KEY (workspace_id, key));
CREATE TABLE jobs(id TEXT PRIMARY KEY, workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  job_type TEXT NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('pending','running','paused','completed','failed','cancelled')),
  priority INTEGER NOT NULL DEFAULT 0, payload_json TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(payload_json)),
  progress_current INTEGER NOT NULL DEFAULT 0, progress_total INTEGER NOT NULL DEFAULT 0, scheduled_at INTEGER,
  started_at INTEGER, completed_at INTEGER, attempt_count INTEGER NOT NULL DEFAULT 0,
  max_attempts INTEGER NOT NULL DEFAULT 3, lease_until INTEGER, last_error_code TEXT,
  last_error_detail_safe TEXT, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL, lease_owner TEXT,
  pause_requested INTEGER NOT NULL DEFAULT 0 CHECK (pause_requested IN (0,1)),
  cancel_requested INTEGER NOT NULL DEFAULT 0 CHECK (cancel_requested IN (0,1)), progress_message_key TEXT,
  last_error_retryable INTEGER CHECK (last_error_retryable IS NULL OR last_error_retryable IN (0,1)),
  last_heartbeat_at INTEGER);
CREATE TABLE messaging_accounts(id TEXT PRIMARY KEY, workspace_id TEXT NOT NULL, connection_state TEXT NOT NULL,
  archived_at INTEGER, created_at INTEGER NOT NULL);
CREATE TABLE contacts(id TEXT PRIMARY KEY, workspace_id TEXT NOT NULL, archived_at INTEGER, deleted_at INTEGER);
CREATE TABLE campaigns(id TEXT PRIMARY KEY, workspace_id TEXT NOT NULL, status TEXT NOT NULL, archived_at INTEGER);
CREATE TABLE campaign_recipients(id TEXT PRIMARY KEY, campaign_id TEXT NOT NULL, status TEXT NOT NULL,
  sent_at INTEGER);
CREATE TABLE import_sessions(id TEXT PRIMARY KEY, status TEXT NOT NULL, job_id TEXT, updated_at INTEGER NOT NULL);
CREATE TABLE backup_records(id TEXT PRIMARY KEY, status TEXT NOT NULL, job_id TEXT);
CREATE TABLE integrity_runs(id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  trigger_type TEXT NOT NULL CHECK (trigger_type IN ('startup','manual')),
  status TEXT NOT NULL CHECK (status IN ('healthy','attention_required')), schema_version INTEGER NOT NULL,
  integrity_result TEXT NOT NULL, foreign_key_violations INTEGER NOT NULL, wal_busy INTEGER NOT NULL,
  wal_log_frames INTEGER NOT NULL, wal_checkpointed_frames INTEGER NOT NULL, recovered_total INTEGER NOT NULL,
  attention_total INTEGER NOT NULL, recovered_json TEXT NOT NULL CHECK (json_valid(recovered_json)),
  attention_json TEXT NOT NULL CHECK (json_valid(attention_json)), checked_at INTEGER NOT NULL);
CREATE INDEX idx_integrity_runs_recent ON integrity_runs(workspace_id, checked_at DESC, id DESC);
)sql";

constexpr std::string_view kDefaultPreferences =
    R"({"locale":"en","theme":"system","currency":"MYR","notifications":false,"unknownConsentPolicy":"exclude",)"
    R"("dateFormat":"system","attachmentDownloadPolicy":"manual","launchAtStartup":false,"closeBehavior":"tray"})";

class UnavailableDesktop final : public DesktopIntegration {
 public:
  std::expected<void, std::string> set_launch_at_startup(bool) override {
    return std::unexpected("launch at start-up is not available");
  }
  std::expected<void, std::string> ensure_notifications_available() override { return {}; }
  std::expected<void, std::string> show_notification(std::string_view, std::string_view) override {
    return std::unexpected("desktop notifications are not available");
  }
};

}  // namespace

Status add_launch_at_startup(ShellHandle*) { return {}; }

Status ensure_interim_schema(db::Connection& connection, std::int64_t now_ms) {
  LP_TRY(auto probe, connection.prepare("SELECT count(*) FROM sqlite_master WHERE type='table' AND "
                                        "name='schema_migrations'"));
  LP_TRY_STATUS(probe.step_row());
  if (probe.column_int64(0) > 0) return {};
  LP_TRY(auto tx, db::Transaction::begin(connection));
  LP_TRY_STATUS(connection.execute_script(kInterimSchema));
  LP_TRY(auto workspace, connection.prepare("INSERT INTO workspaces(id,name,created_at,updated_at) "
                                            "VALUES('local','My workspace',?1,?1)"));
  LP_TRY_STATUS(workspace.bind(1, now_ms).run());
  LP_TRY(auto preferences, connection.prepare("INSERT INTO app_settings(workspace_id,key,value_json,updated_at) "
                                              "VALUES('local','preferences',?1,?2)"));
  LP_TRY_STATUS(preferences.bind(1, kDefaultPreferences).bind(2, now_ms).run());
  return tx.commit();
}

std::shared_ptr<SecureStore> make_secure_store() { return nullptr; }

Result<AppLockRuntime> load_app_lock_runtime(db::Connection&, SecureStore*, std::int64_t now_ms) {
  AppLockRuntime runtime;
  runtime.last_activity_ms = now_ms;
  return runtime;
}

Result<std::map<std::string, std::shared_ptr<MessagingTransport>, std::less<>>> build_transports(
    std::shared_ptr<SecureStore>, const std::filesystem::path&) {
  return std::map<std::string, std::shared_ptr<MessagingTransport>, std::less<>>{};
}

std::shared_ptr<DesktopIntegration> make_desktop_integration(ShellHandle*) {
  return std::make_shared<UnavailableDesktop>();
}

Result<std::shared_ptr<QueueWorkerControl>> start_worker(AppState&, std::shared_ptr<DesktopIntegration>) {
  return std::shared_ptr<QueueWorkerControl>{};
}

Status create_tray(AppState&, ShellHandle*) { return {}; }

}  // namespace lumapost::setup_hooks
