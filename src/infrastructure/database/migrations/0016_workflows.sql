CREATE TABLE automation_execution_steps (
  id TEXT PRIMARY KEY,
  execution_id TEXT NOT NULL REFERENCES automation_executions(id) ON DELETE CASCADE,
  node_id TEXT NOT NULL,
  node_type TEXT NOT NULL CHECK (node_type IN ('trigger', 'condition', 'action', 'delay', 'branch')),
  status TEXT NOT NULL CHECK (status IN ('completed', 'skipped', 'failed')),
  outcome TEXT,
  started_at INTEGER NOT NULL,
  completed_at INTEGER NOT NULL,
  UNIQUE (execution_id, node_id)
);

ALTER TABLE automation_workflows ADD COLUMN archived_at INTEGER;
ALTER TABLE automation_executions ADD COLUMN job_id TEXT REFERENCES jobs(id) ON DELETE SET NULL;
ALTER TABLE automation_executions ADD COLUMN event_type TEXT NOT NULL DEFAULT 'manual';
ALTER TABLE automation_executions ADD COLUMN source_event_id TEXT;
ALTER TABLE automation_executions ADD COLUMN current_node_id TEXT;
ALTER TABLE automation_executions ADD COLUMN scheduled_resume_at INTEGER;
ALTER TABLE automation_executions ADD COLUMN cancel_requested INTEGER NOT NULL DEFAULT 0 CHECK (cancel_requested IN (0, 1));
ALTER TABLE automation_executions ADD COLUMN updated_at INTEGER NOT NULL DEFAULT 0;

CREATE INDEX idx_workflows_active ON automation_workflows (workspace_id, is_enabled, updated_at DESC, id) WHERE archived_at IS NULL;
CREATE UNIQUE INDEX idx_automation_execution_source ON automation_executions (workflow_id, event_type, source_event_id) WHERE source_event_id IS NOT NULL;
CREATE INDEX idx_automation_executions_job ON automation_executions (job_id);
CREATE INDEX idx_automation_execution_steps_history ON automation_execution_steps (execution_id, started_at, node_id);

CREATE TRIGGER automation_versions_immutable BEFORE UPDATE ON automation_versions
BEGIN
  SELECT RAISE(ABORT, 'workflow versions are immutable');
END;
CREATE TRIGGER automation_execution_status_guard_insert BEFORE INSERT ON automation_executions
WHEN new.status NOT IN ('pending', 'running', 'waiting', 'completed', 'failed', 'cancelled')
BEGIN
  SELECT RAISE(ABORT, 'invalid workflow execution status');
END;
CREATE TRIGGER automation_execution_status_guard_update BEFORE UPDATE OF status ON automation_executions
WHEN new.status NOT IN ('pending', 'running', 'waiting', 'completed', 'failed', 'cancelled')
BEGIN
  SELECT RAISE(ABORT, 'invalid workflow execution status');
END;
