// A test application state over a private in-memory database holding the tables the job queue
// reads and writes, with the columns, constraints and indexes of the real schema.
//
// TODO(#3): once the migrations land, make_job_test_state opens open_database(":memory:") and the
// script below goes away. messaging_accounts, reusable_attachments and campaign_recipients are
// reduced stand-ins here (only what the job code and the foreign keys need).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/app_state.h"
#include "fakes/fake_clock.h"
#include "fakes/memory_secure_store.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::testing {

inline constexpr char kJobSchemaScript[] = R"sql(
CREATE TABLE workspaces (id TEXT PRIMARY KEY, name TEXT NOT NULL, created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL);
INSERT INTO workspaces (id, name, created_at, updated_at) VALUES ('local', 'My workspace', 0, 0);

CREATE TABLE jobs (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  job_type TEXT NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('pending', 'running', 'paused', 'completed', 'failed', 'cancelled')),
  priority INTEGER NOT NULL DEFAULT 0,
  payload_json TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(payload_json)),
  progress_current INTEGER NOT NULL DEFAULT 0,
  progress_total INTEGER NOT NULL DEFAULT 0,
  scheduled_at INTEGER,
  started_at INTEGER,
  completed_at INTEGER,
  attempt_count INTEGER NOT NULL DEFAULT 0,
  max_attempts INTEGER NOT NULL DEFAULT 3,
  lease_until INTEGER,
  last_error_code TEXT,
  last_error_detail_safe TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  lease_owner TEXT,
  pause_requested INTEGER NOT NULL DEFAULT 0 CHECK (pause_requested IN (0, 1)),
  cancel_requested INTEGER NOT NULL DEFAULT 0 CHECK (cancel_requested IN (0, 1)),
  progress_message_key TEXT,
  last_error_retryable INTEGER CHECK (last_error_retryable IS NULL OR last_error_retryable IN (0, 1)),
  last_heartbeat_at INTEGER);
CREATE INDEX idx_jobs_claim_v2 ON jobs (status, scheduled_at, priority DESC, created_at, id) WHERE status = 'pending';
CREATE INDEX idx_jobs_expired_leases ON jobs (status, lease_until, lease_owner) WHERE status = 'running';
CREATE INDEX idx_jobs_queue ON jobs (status, scheduled_at, priority DESC);
CREATE INDEX idx_jobs_retention ON jobs (workspace_id, status, completed_at, id)
  WHERE status IN ('completed', 'failed', 'cancelled');
CREATE INDEX idx_reminder_jobs_due ON jobs (job_type, status, scheduled_at, id);
CREATE TRIGGER jobs_running_lease_insert_guard BEFORE INSERT ON jobs
  WHEN NEW.status = 'running' AND (NEW.lease_owner IS NULL OR NEW.lease_until IS NULL)
  BEGIN SELECT RAISE(ABORT, 'running jobs require an owner and lease'); END;
CREATE TRIGGER jobs_running_lease_update_guard BEFORE UPDATE OF status, lease_owner, lease_until ON jobs
  WHEN NEW.status = 'running' AND (NEW.lease_owner IS NULL OR NEW.lease_until IS NULL)
  BEGIN SELECT RAISE(ABORT, 'running jobs require an owner and lease'); END;

CREATE TABLE job_attempts (
  id TEXT PRIMARY KEY,
  job_id TEXT NOT NULL REFERENCES jobs(id) ON DELETE CASCADE,
  attempt_number INTEGER NOT NULL,
  started_at INTEGER NOT NULL,
  completed_at INTEGER,
  outcome TEXT,
  error_code TEXT,
  outcome_detail_safe TEXT,
  retryable INTEGER CHECK (retryable IS NULL OR retryable IN (0, 1)));
CREATE UNIQUE INDEX idx_job_attempts_number ON job_attempts (job_id, attempt_number);

CREATE TABLE job_checkpoints (
  id TEXT PRIMARY KEY,
  job_id TEXT NOT NULL REFERENCES jobs(id) ON DELETE CASCADE,
  sequence INTEGER NOT NULL CHECK (sequence > 0),
  checkpoint_json TEXT NOT NULL CHECK (json_valid(checkpoint_json)),
  created_at INTEGER NOT NULL,
  UNIQUE (job_id, sequence));
CREATE INDEX idx_job_checkpoints_latest ON job_checkpoints (job_id, sequence DESC);

CREATE TABLE audit_events (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  event_type TEXT NOT NULL,
  entity_type TEXT NOT NULL,
  entity_id TEXT NOT NULL,
  actor_type TEXT NOT NULL,
  actor_id TEXT,
  occurred_at INTEGER NOT NULL,
  summary_json_redacted TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(summary_json_redacted)),
  event_category TEXT NOT NULL DEFAULT 'business' CHECK (event_category IN ('campaign', 'contact', 'consent',
    'automation', 'restore', 'backup', 'transport', 'sending_setting', 'security', 'business')));

CREATE TABLE messaging_accounts (id TEXT PRIMARY KEY);
INSERT INTO messaging_accounts (id) VALUES ('account-1');
CREATE TABLE reusable_attachments (id TEXT PRIMARY KEY);

CREATE TABLE campaigns (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  account_id TEXT NOT NULL REFERENCES messaging_accounts(id) ON DELETE RESTRICT,
  name TEXT NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('draft', 'scheduled', 'running', 'paused', 'completed', 'cancelled', 'failed')),
  message_body TEXT NOT NULL DEFAULT '',
  unknown_consent_policy TEXT NOT NULL DEFAULT 'exclude' CHECK (unknown_consent_policy IN ('exclude', 'warn', 'block')),
  scheduled_at INTEGER,
  started_at INTEGER,
  completed_at INTEGER,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  archived_at INTEGER,
  job_id TEXT REFERENCES jobs(id) ON DELETE SET NULL,
  missing_value_behavior TEXT NOT NULL DEFAULT 'empty' CHECK (missing_value_behavior IN ('empty', 'block')),
  attachment_id TEXT REFERENCES reusable_attachments(id) ON DELETE SET NULL,
  safety_acknowledged_at INTEGER,
  finalized_at INTEGER,
  variant_mode TEXT NOT NULL DEFAULT 'single' CHECK (variant_mode IN ('single', 'weighted', 'segment')),
  delivery_mode TEXT NOT NULL DEFAULT 'session_text' CHECK (delivery_mode IN ('meta_template', 'session_text')),
  meta_template_name TEXT,
  meta_template_language TEXT,
  meta_template_config_json TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(meta_template_config_json)),
  recurrence_enabled INTEGER NOT NULL DEFAULT 0 CHECK (recurrence_enabled IN (0, 1)),
  recurrence_interval INTEGER NOT NULL DEFAULT 1 CHECK (recurrence_interval BETWEEN 1 AND 10000),
  recurrence_unit TEXT CHECK (recurrence_unit IS NULL OR recurrence_unit IN ('minute', 'hour', 'day', 'week',
    'month', 'year')),
  recurrence_month_day INTEGER CHECK (recurrence_month_day IS NULL OR recurrence_month_day BETWEEN 1 AND 31),
  next_restart_at INTEGER,
  current_run_number INTEGER NOT NULL DEFAULT 1 CHECK (current_run_number > 0));
CREATE INDEX idx_campaigns_account_queue ON campaigns (account_id, status, updated_at DESC) WHERE archived_at IS NULL;
CREATE INDEX idx_campaigns_reports ON campaigns (workspace_id, status, updated_at DESC, id) WHERE archived_at IS NULL;
CREATE INDEX idx_campaigns_workspace_updated_v2 ON campaigns (workspace_id, archived_at, updated_at DESC, id);

CREATE TABLE campaign_recipients (id TEXT PRIMARY KEY,
  campaign_id TEXT NOT NULL REFERENCES campaigns(id) ON DELETE CASCADE);

CREATE TABLE import_sessions (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  source_type TEXT NOT NULL,
  status TEXT NOT NULL,
  mapping_json TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(mapping_json)),
  total_rows INTEGER NOT NULL DEFAULT 0,
  processed_rows INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  completed_at INTEGER,
  original_filename TEXT,
  country_calling_code TEXT,
  job_id TEXT REFERENCES jobs(id) ON DELETE SET NULL,
  valid_rows INTEGER NOT NULL DEFAULT 0,
  invalid_rows INTEGER NOT NULL DEFAULT 0,
  duplicate_rows INTEGER NOT NULL DEFAULT 0,
  existing_rows INTEGER NOT NULL DEFAULT 0,
  imported_rows INTEGER NOT NULL DEFAULT 0,
  skipped_rows INTEGER NOT NULL DEFAULT 0,
  failed_rows INTEGER NOT NULL DEFAULT 0,
  started_at INTEGER,
  updated_at INTEGER);
CREATE INDEX idx_import_sessions_job ON import_sessions (job_id);
CREATE INDEX idx_import_sessions_workspace_updated ON import_sessions (workspace_id, updated_at DESC, id DESC);

CREATE TABLE export_jobs (
  id TEXT PRIMARY KEY,
  job_id TEXT NOT NULL UNIQUE REFERENCES jobs(id) ON DELETE CASCADE,
  export_type TEXT NOT NULL,
  safe_relative_path TEXT,
  fields_json TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(fields_json)),
  created_at INTEGER NOT NULL,
  status TEXT NOT NULL DEFAULT 'queued',
  row_count INTEGER NOT NULL DEFAULT 0,
  byte_size INTEGER NOT NULL DEFAULT 0,
  completed_at INTEGER);
CREATE INDEX idx_export_jobs_created ON export_jobs (created_at DESC, id);

CREATE TABLE backup_records (
  id TEXT PRIMARY KEY,
  job_id TEXT REFERENCES jobs(id) ON DELETE SET NULL,
  format_version INTEGER NOT NULL,
  schema_version INTEGER NOT NULL,
  safe_relative_path TEXT NOT NULL,
  sha256 TEXT NOT NULL,
  byte_size INTEGER NOT NULL,
  status TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  backup_type TEXT NOT NULL DEFAULT 'manual',
  manifest_json TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(manifest_json)),
  completed_at INTEGER,
  encrypted INTEGER NOT NULL DEFAULT 0 CHECK (encrypted IN (0, 1)));
CREATE INDEX idx_backup_records_created ON backup_records (created_at DESC, id);

CREATE TABLE restore_records (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  job_id TEXT UNIQUE REFERENCES jobs(id) ON DELETE SET NULL,
  archive_path TEXT NOT NULL,
  staging_path TEXT NOT NULL,
  format_version INTEGER NOT NULL,
  source_schema_version INTEGER NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('validated', 'queued', 'restoring', 'completed', 'failed', 'cancelled')),
  safety_backup_path TEXT,
  manifest_json TEXT NOT NULL CHECK (json_valid(manifest_json)),
  created_at INTEGER NOT NULL,
  completed_at INTEGER,
  encrypted INTEGER NOT NULL DEFAULT 0 CHECK (encrypted IN (0, 1)));
CREATE INDEX idx_restore_records_created ON restore_records (created_at DESC, id);
)sql";

// Creates the job tables on `connection` (foreign keys on).
inline void create_job_schema(db::Connection& connection) {
  ASSERT_TRUE(connection.execute("PRAGMA foreign_keys = ON").has_value());
  auto created = connection.execute_script(kJobSchemaScript);
  ASSERT_TRUE(created.has_value()) << format_app_error(created.error());
}

// A state over the database at `path` (":memory:" for a private one), with `clock` as its clock and
// a memory secure store; the schema is created when `create_schema` is set.
inline std::unique_ptr<AppState> make_job_test_state_at(const std::string& path, std::shared_ptr<FakeClock> clock,
                                                        bool create_schema,
                                                        std::shared_ptr<MemorySecureStore> store = nullptr) {
  auto state = std::make_unique<AppState>();
  auto connection = db::Connection::open(path);
  EXPECT_TRUE(connection.has_value());
  if (!connection) return state;
  if (create_schema) {
    create_job_schema(**connection);
  } else {
    EXPECT_TRUE((*connection)->execute("PRAGMA foreign_keys = ON").has_value());
  }
  state->db = std::make_unique<Database>(std::move(*connection));
  state->clock = std::move(clock);
  state->secure_store = store ? std::move(store) : std::make_shared<MemorySecureStore>();
  return state;
}

inline std::unique_ptr<AppState> make_job_test_state(std::shared_ptr<FakeClock> clock,
                                                     std::shared_ptr<MemorySecureStore> store = nullptr) {
  return make_job_test_state_at(":memory:", std::move(clock), /*create_schema=*/true, std::move(store));
}

}  // namespace lumapost::testing
