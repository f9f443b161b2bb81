CREATE TABLE autoreply_executions (
  id TEXT PRIMARY KEY,
  rule_id TEXT NOT NULL REFERENCES autoreply_rules(id) ON DELETE CASCADE,
  event_id TEXT NOT NULL,
  message_id TEXT NOT NULL REFERENCES messages(id) ON DELETE CASCADE,
  conversation_id TEXT NOT NULL REFERENCES conversations(id) ON DELETE CASCADE,
  contact_id TEXT REFERENCES contacts(id) ON DELETE SET NULL,
  status TEXT NOT NULL CHECK (status IN ('running', 'completed', 'failed', 'needs_review')),
  actions_completed INTEGER NOT NULL DEFAULT 0,
  started_at INTEGER NOT NULL,
  completed_at INTEGER,
  last_error_code TEXT,
  UNIQUE (rule_id, event_id)
);

CREATE TABLE autoreply_action_runs (
  execution_id TEXT NOT NULL REFERENCES autoreply_executions(id) ON DELETE CASCADE,
  action_index INTEGER NOT NULL,
  action_type TEXT NOT NULL CHECK (action_type IN ('send_text', 'add_tag', 'set_status', 'create_followup')),
  status TEXT NOT NULL CHECK (status IN ('pending', 'running', 'completed', 'failed', 'needs_review')),
  idempotency_key TEXT NOT NULL UNIQUE,
  started_at INTEGER,
  completed_at INTEGER,
  last_error_code TEXT,
  PRIMARY KEY (execution_id, action_index)
);

ALTER TABLE conversations ADD COLUMN conversation_kind TEXT NOT NULL DEFAULT 'direct' CHECK (conversation_kind IN ('direct', 'group'));
ALTER TABLE autoreply_rules ADD COLUMN scope_json TEXT NOT NULL DEFAULT '{"conversationKind":"any","contactMode":"any"}' CHECK (json_valid(scope_json));
ALTER TABLE autoreply_rules ADD COLUMN schedule_json TEXT NOT NULL DEFAULT '{"mode":"always","weekdays":[1,2,3,4,5,6,7],"startMinute":0,"endMinute":1440,"timeZone":"UTC"}' CHECK (json_valid(schedule_json));
ALTER TABLE autoreply_rules ADD COLUMN stop_processing INTEGER NOT NULL DEFAULT 1;
ALTER TABLE autoreply_rules ADD COLUMN execution_count INTEGER NOT NULL DEFAULT 0;
ALTER TABLE autoreply_rules ADD COLUMN last_executed_at INTEGER;
ALTER TABLE autoreply_rules ADD COLUMN archived_at INTEGER;

CREATE INDEX idx_autoreply_rules_order ON autoreply_rules (workspace_id, archived_at, is_enabled, priority, id);
CREATE INDEX idx_autoreply_executions_recovery ON autoreply_executions (status, started_at, id);
CREATE INDEX idx_autoreply_executions_window ON autoreply_executions (rule_id, conversation_id, started_at DESC, status, id);

CREATE TRIGGER autoreply_rules_phase11_validate_insert BEFORE INSERT ON autoreply_rules
WHEN trim(new.name) = '' OR length(new.name) > 120 OR new.priority NOT BETWEEN 0 AND 9999 OR new.trigger_type NOT IN ('exact', 'contains', 'prefix', 'suffix', 'regex') OR NOT (CASE WHEN json_valid(new.trigger_json) THEN json_type(new.trigger_json) = 'object' ELSE 0 END) OR NOT (CASE WHEN json_valid(new.scope_json) THEN json_type(new.scope_json) = 'object' ELSE 0 END) OR NOT (CASE WHEN json_valid(new.schedule_json) THEN json_type(new.schedule_json) = 'object' ELSE 0 END) OR NOT (CASE WHEN json_valid(new.actions_json) THEN json_type(new.actions_json) = 'array' ELSE 0 END) OR new.max_executions NOT BETWEEN 1 AND 100 OR new.window_seconds NOT BETWEEN 60 AND 2592000 OR new.is_enabled NOT IN (0, 1) OR new.stop_processing NOT IN (0, 1) OR new.execution_count < 0
BEGIN
  SELECT RAISE(ABORT, 'invalid autoreply rule');
END;
CREATE TRIGGER autoreply_rules_phase11_validate_update BEFORE UPDATE OF name, priority, trigger_type, trigger_json, scope_json, schedule_json, actions_json, max_executions, window_seconds, is_enabled, stop_processing, execution_count ON autoreply_rules
WHEN trim(new.name) = '' OR length(new.name) > 120 OR new.priority NOT BETWEEN 0 AND 9999 OR new.trigger_type NOT IN ('exact', 'contains', 'prefix', 'suffix', 'regex') OR NOT (CASE WHEN json_valid(new.trigger_json) THEN json_type(new.trigger_json) = 'object' ELSE 0 END) OR NOT (CASE WHEN json_valid(new.scope_json) THEN json_type(new.scope_json) = 'object' ELSE 0 END) OR NOT (CASE WHEN json_valid(new.schedule_json) THEN json_type(new.schedule_json) = 'object' ELSE 0 END) OR NOT (CASE WHEN json_valid(new.actions_json) THEN json_type(new.actions_json) = 'array' ELSE 0 END) OR new.max_executions NOT BETWEEN 1 AND 100 OR new.window_seconds NOT BETWEEN 60 AND 2592000 OR new.is_enabled NOT IN (0, 1) OR new.stop_processing NOT IN (0, 1) OR new.execution_count < 0
BEGIN
  SELECT RAISE(ABORT, 'invalid autoreply rule');
END;
