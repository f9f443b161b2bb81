CREATE TABLE backup_schedules (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  frequency TEXT NOT NULL CHECK (frequency IN ('daily', 'weekly')),
  destination_path TEXT NOT NULL,
  retention_count INTEGER NOT NULL CHECK (retention_count BETWEEN 1 AND 30),
  is_enabled INTEGER NOT NULL DEFAULT 1 CHECK (is_enabled IN (0, 1)),
  next_run_at INTEGER NOT NULL,
  last_run_at INTEGER,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);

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
  completed_at INTEGER
);

ALTER TABLE export_jobs ADD COLUMN status TEXT NOT NULL DEFAULT 'queued';
ALTER TABLE export_jobs ADD COLUMN row_count INTEGER NOT NULL DEFAULT 0;
ALTER TABLE export_jobs ADD COLUMN byte_size INTEGER NOT NULL DEFAULT 0;
ALTER TABLE export_jobs ADD COLUMN completed_at INTEGER;
ALTER TABLE backup_records ADD COLUMN backup_type TEXT NOT NULL DEFAULT 'manual';
ALTER TABLE backup_records ADD COLUMN manifest_json TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(manifest_json));
ALTER TABLE backup_records ADD COLUMN completed_at INTEGER;

CREATE INDEX idx_backup_schedules_due ON backup_schedules (is_enabled, next_run_at, id);
CREATE INDEX idx_restore_records_created ON restore_records (created_at DESC, id);
