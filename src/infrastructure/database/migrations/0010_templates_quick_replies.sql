CREATE TABLE reusable_attachments (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  original_filename TEXT NOT NULL,
  safe_relative_path TEXT NOT NULL,
  mime_type TEXT NOT NULL,
  byte_size INTEGER NOT NULL,
  kind TEXT NOT NULL CHECK (kind IN ('image', 'video', 'document', 'voice')),
  created_at INTEGER NOT NULL,
  archived_at INTEGER,
  UNIQUE (workspace_id, safe_relative_path)
);

ALTER TABLE message_templates ADD COLUMN variables_json TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(variables_json));
ALTER TABLE message_templates ADD COLUMN attachment_id TEXT REFERENCES reusable_attachments(id) ON DELETE SET NULL;
ALTER TABLE quick_replies ADD COLUMN missing_value_behavior TEXT NOT NULL DEFAULT 'block';
ALTER TABLE quick_replies ADD COLUMN attachment_id TEXT REFERENCES reusable_attachments(id) ON DELETE SET NULL;
ALTER TABLE quick_replies ADD COLUMN archived_at INTEGER;

UPDATE quick_replies SET category = 'General' WHERE category IS NULL OR trim(category) = '';

CREATE INDEX idx_reusable_attachments_active ON reusable_attachments (workspace_id, archived_at, created_at DESC, id DESC);
CREATE INDEX idx_quick_replies_browse ON quick_replies (workspace_id, archived_at, category COLLATE NOCASE, updated_at DESC, id DESC);

CREATE TRIGGER reusable_attachments_phase10_validate_insert BEFORE INSERT ON reusable_attachments
WHEN trim(new.original_filename) = '' OR length(new.original_filename) > 255 OR trim(new.safe_relative_path) = '' OR length(new.safe_relative_path) > 300 OR substr(new.safe_relative_path, 1, 1) IN ('/', '\') OR instr(new.safe_relative_path, '..') > 0 OR instr(new.safe_relative_path, '\') > 0 OR instr(new.safe_relative_path, ':') > 0 OR trim(new.mime_type) = '' OR length(new.mime_type) > 120 OR new.byte_size < 1 OR new.byte_size > 104857600 OR new.kind NOT IN ('image', 'video', 'document', 'voice')
BEGIN
  SELECT RAISE(ABORT, 'invalid reusable attachment');
END;
CREATE TRIGGER message_templates_phase10_validate_insert BEFORE INSERT ON message_templates
WHEN trim(new.name) = '' OR length(new.name) > 200 OR trim(new.category) = '' OR length(new.category) > 80 OR trim(new.body) = '' OR length(new.body) > 10000 OR new.missing_value_behavior NOT IN ('block', 'keep', 'empty') OR NOT (CASE WHEN json_valid(new.variables_json) THEN json_type(new.variables_json) = 'array' ELSE 0 END)
BEGIN
  SELECT RAISE(ABORT, 'invalid message template');
END;
CREATE TRIGGER message_templates_phase10_validate_update BEFORE UPDATE OF name, category, body, missing_value_behavior, variables_json ON message_templates
WHEN trim(new.name) = '' OR length(new.name) > 200 OR trim(new.category) = '' OR length(new.category) > 80 OR trim(new.body) = '' OR length(new.body) > 10000 OR new.missing_value_behavior NOT IN ('block', 'keep', 'empty') OR NOT (CASE WHEN json_valid(new.variables_json) THEN json_type(new.variables_json) = 'array' ELSE 0 END)
BEGIN
  SELECT RAISE(ABORT, 'invalid message template');
END;
CREATE TRIGGER quick_replies_phase10_validate_insert BEFORE INSERT ON quick_replies
WHEN length(trim(new.shortcut)) < 2 OR length(new.shortcut) > 40 OR substr(new.shortcut, 1, 1) <> '/' OR trim(new.category) = '' OR length(new.category) > 80 OR trim(new.body) = '' OR length(new.body) > 4000 OR new.missing_value_behavior NOT IN ('block', 'keep', 'empty') OR NOT (CASE WHEN json_valid(new.variables_json) THEN json_type(new.variables_json) = 'array' ELSE 0 END) OR new.is_active NOT IN (0, 1)
BEGIN
  SELECT RAISE(ABORT, 'invalid quick reply');
END;
CREATE TRIGGER quick_replies_phase10_validate_update BEFORE UPDATE OF shortcut, category, body, missing_value_behavior, variables_json, is_active ON quick_replies
WHEN length(trim(new.shortcut)) < 2 OR length(new.shortcut) > 40 OR substr(new.shortcut, 1, 1) <> '/' OR trim(new.category) = '' OR length(new.category) > 80 OR trim(new.body) = '' OR length(new.body) > 4000 OR new.missing_value_behavior NOT IN ('block', 'keep', 'empty') OR NOT (CASE WHEN json_valid(new.variables_json) THEN json_type(new.variables_json) = 'array' ELSE 0 END) OR new.is_active NOT IN (0, 1)
BEGIN
  SELECT RAISE(ABORT, 'invalid quick reply');
END;
