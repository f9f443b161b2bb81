CREATE TABLE integrity_runs (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  trigger_type TEXT NOT NULL CHECK (trigger_type IN ('startup', 'manual')),
  status TEXT NOT NULL CHECK (status IN ('healthy', 'attention_required')),
  schema_version INTEGER NOT NULL,
  integrity_result TEXT NOT NULL,
  foreign_key_violations INTEGER NOT NULL,
  wal_busy INTEGER NOT NULL,
  wal_log_frames INTEGER NOT NULL,
  wal_checkpointed_frames INTEGER NOT NULL,
  recovered_total INTEGER NOT NULL,
  attention_total INTEGER NOT NULL,
  recovered_json TEXT NOT NULL CHECK (json_valid(recovered_json)),
  attention_json TEXT NOT NULL CHECK (json_valid(attention_json)),
  checked_at INTEGER NOT NULL
);

CREATE INDEX idx_integrity_runs_recent ON integrity_runs (workspace_id, checked_at DESC, id DESC);
