CREATE TABLE reminder_jobs (
  entity_type TEXT NOT NULL CHECK (entity_type IN ('followup', 'task')),
  entity_id TEXT NOT NULL,
  job_id TEXT NOT NULL UNIQUE REFERENCES jobs(id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL,
  PRIMARY KEY (entity_type, entity_id)
);

ALTER TABLE followups ADD COLUMN title TEXT NOT NULL DEFAULT '';
ALTER TABLE followups ADD COLUMN priority TEXT NOT NULL DEFAULT 'normal';
ALTER TABLE followups ADD COLUMN due_timezone TEXT NOT NULL DEFAULT 'UTC';
ALTER TABLE followups ADD COLUMN notification_requested INTEGER NOT NULL DEFAULT 0;
ALTER TABLE followups ADD COLUMN updated_at INTEGER NOT NULL DEFAULT 0;
ALTER TABLE followups ADD COLUMN deleted_at INTEGER;
ALTER TABLE tasks ADD COLUMN due_timezone TEXT;
ALTER TABLE tasks ADD COLUMN notification_requested INTEGER NOT NULL DEFAULT 0;
ALTER TABLE tasks ADD COLUMN completed_at INTEGER;
ALTER TABLE tasks ADD COLUMN deleted_at INTEGER;

UPDATE followups SET title = CASE WHEN trim(coalesce(note, '')) = '' THEN 'Follow-up' ELSE trim(note) END, updated_at = created_at;
UPDATE tasks SET due_at = coalesce(due_at, nullif(updated_at, 0), created_at), due_timezone = 'UTC';

CREATE INDEX idx_reminder_jobs_due ON jobs (job_type, status, scheduled_at, id);
CREATE INDEX idx_followups_due_center ON followups (workspace_id, deleted_at, status, due_at, priority, id);
CREATE INDEX idx_tasks_due_center ON tasks (workspace_id, deleted_at, status, due_at, priority, id);

CREATE TRIGGER followups_phase8_validate_insert BEFORE INSERT ON followups
WHEN trim(new.title) = '' OR length(new.title) > 200 OR new.priority NOT IN ('low', 'normal', 'high', 'urgent') OR new.due_timezone = '' OR length(new.due_timezone) > 64 OR new.notification_requested NOT IN (0, 1) OR length(new.note) > 4000
BEGIN
  SELECT RAISE(ABORT, 'invalid follow-up');
END;
CREATE TRIGGER followups_phase8_validate_update BEFORE UPDATE OF title, priority, due_timezone, notification_requested, note ON followups
WHEN trim(new.title) = '' OR length(new.title) > 200 OR new.priority NOT IN ('low', 'normal', 'high', 'urgent') OR new.due_timezone = '' OR length(new.due_timezone) > 64 OR new.notification_requested NOT IN (0, 1) OR length(new.note) > 4000
BEGIN
  SELECT RAISE(ABORT, 'invalid follow-up');
END;
CREATE TRIGGER tasks_phase8_validate_insert BEFORE INSERT ON tasks
WHEN trim(new.title) = '' OR length(new.title) > 200 OR new.priority NOT IN ('low', 'normal', 'high', 'urgent') OR new.due_timezone = '' OR length(new.due_timezone) > 64 OR new.notification_requested NOT IN (0, 1) OR length(new.note) > 4000 OR new.status NOT IN ('open', 'completed', 'cancelled') OR new.due_at IS NULL OR new.due_timezone IS NULL
BEGIN
  SELECT RAISE(ABORT, 'invalid task');
END;
CREATE TRIGGER tasks_phase8_validate_update BEFORE UPDATE OF title, priority, status, due_at, due_timezone, notification_requested, note ON tasks
WHEN trim(new.title) = '' OR length(new.title) > 200 OR new.priority NOT IN ('low', 'normal', 'high', 'urgent') OR new.due_timezone = '' OR length(new.due_timezone) > 64 OR new.notification_requested NOT IN (0, 1) OR length(new.note) > 4000 OR new.status NOT IN ('open', 'completed', 'cancelled') OR new.due_at IS NULL OR new.due_timezone IS NULL
BEGIN
  SELECT RAISE(ABORT, 'invalid task');
END;
