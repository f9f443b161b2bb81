CREATE TABLE privacy_settings (
  workspace_id TEXT PRIMARY KEY REFERENCES workspaces(id) ON DELETE CASCADE,
  app_lock_enabled INTEGER NOT NULL DEFAULT 0 CHECK (app_lock_enabled IN (0, 1)),
  auto_lock_minutes INTEGER NOT NULL DEFAULT 15 CHECK (auto_lock_minutes IN (0, 5, 15, 30, 60)),
  lock_on_minimize INTEGER NOT NULL DEFAULT 1 CHECK (lock_on_minimize IN (0, 1)),
  updated_at INTEGER NOT NULL
);

CREATE TABLE retention_policies (
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  target TEXT NOT NULL CHECK (target IN ('message_content', 'audit_history', 'job_history')),
  retention_days INTEGER NOT NULL DEFAULT 365 CHECK (retention_days BETWEEN 30 AND 3650),
  is_enabled INTEGER NOT NULL DEFAULT 0 CHECK (is_enabled IN (0, 1)),
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (workspace_id, target)
);

CREATE TABLE retention_runs (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  job_id TEXT UNIQUE REFERENCES jobs(id) ON DELETE SET NULL,
  target TEXT NOT NULL CHECK (target IN ('message_content', 'audit_history', 'job_history')),
  retention_days INTEGER NOT NULL CHECK (retention_days BETWEEN 30 AND 3650),
  dry_run INTEGER NOT NULL CHECK (dry_run IN (0, 1)),
  status TEXT NOT NULL CHECK (status IN ('queued', 'running', 'completed', 'failed', 'cancelled')),
  eligible_records INTEGER NOT NULL DEFAULT 0,
  eligible_attachments INTEGER NOT NULL DEFAULT 0,
  eligible_bytes INTEGER NOT NULL DEFAULT 0,
  processed_records INTEGER NOT NULL DEFAULT 0,
  cutoff_at INTEGER NOT NULL,
  created_at INTEGER NOT NULL,
  completed_at INTEGER
);

ALTER TABLE backup_records ADD COLUMN encrypted INTEGER NOT NULL DEFAULT 0 CHECK (encrypted IN (0, 1));
ALTER TABLE restore_records ADD COLUMN encrypted INTEGER NOT NULL DEFAULT 0 CHECK (encrypted IN (0, 1));

INSERT INTO privacy_settings (workspace_id, app_lock_enabled, auto_lock_minutes, lock_on_minimize, updated_at)
SELECT id, 0, 15, 1, (CAST(strftime('%s', 'now') AS INTEGER) * 1000) FROM workspaces WHERE id = 'local';
INSERT INTO retention_policies (workspace_id, target, retention_days, is_enabled, updated_at)
SELECT w.id, t.target, 365, 0, (CAST(strftime('%s', 'now') AS INTEGER) * 1000) FROM workspaces w
CROSS JOIN (SELECT 1 AS n, 'message_content' AS target UNION ALL SELECT 2, 'audit_history' UNION ALL SELECT 3, 'job_history') t
WHERE w.id = 'local' ORDER BY t.n;

CREATE INDEX idx_jobs_retention ON jobs (workspace_id, status, completed_at, id) WHERE status IN ('completed', 'failed', 'cancelled');
CREATE INDEX idx_audit_retention ON audit_events (workspace_id, occurred_at, id);
CREATE INDEX idx_retention_runs_recent ON retention_runs (workspace_id, created_at DESC, id DESC);
CREATE INDEX idx_messages_retention ON messages (occurred_at, id) WHERE body IS NOT NULL OR sender_identifier IS NOT NULL OR metadata_json <> '{}';
