ALTER TABLE message_templates ADD COLUMN account_id TEXT REFERENCES messaging_accounts(id) ON DELETE CASCADE;
ALTER TABLE message_templates ADD COLUMN meta_template_id TEXT;
ALTER TABLE message_templates ADD COLUMN meta_status TEXT;
ALTER TABLE message_templates ADD COLUMN meta_synced_at INTEGER;
ALTER TABLE message_templates ADD COLUMN meta_source TEXT NOT NULL DEFAULT 'local' CHECK (meta_source IN ('local', 'meta'));
ALTER TABLE message_templates ADD COLUMN meta_provider_json TEXT CHECK (meta_provider_json IS NULL OR json_valid(meta_provider_json));
ALTER TABLE meta_cloud_accounts ADD COLUMN app_id TEXT CHECK (app_id IS NULL OR (length(app_id) BETWEEN 5 AND 32 AND app_id NOT GLOB '*[^0-9]*'));

DROP TRIGGER message_templates_phase10_validate_insert;
DROP TRIGGER message_templates_phase10_validate_update;

CREATE INDEX idx_message_templates_account_browse ON message_templates (account_id, archived_at, category COLLATE NOCASE, updated_at DESC, id DESC);
CREATE UNIQUE INDEX idx_message_templates_meta_identity ON message_templates (account_id, meta_template_id) WHERE account_id IS NOT NULL AND meta_template_id IS NOT NULL;
CREATE INDEX idx_message_templates_meta_status ON message_templates (account_id, meta_status, archived_at, updated_at DESC);

CREATE TRIGGER message_templates_phase10_validate_insert BEFORE INSERT ON message_templates
WHEN new.workspace_id <> 'local' OR trim(new.name) = '' OR length(new.name) > 512 OR trim(new.category) = '' OR length(new.category) > 80 OR trim(new.body) = '' OR length(new.body) > 10000 OR new.missing_value_behavior NOT IN ('block', 'keep', 'empty') OR NOT (CASE WHEN json_valid(new.variables_json) THEN json_type(new.variables_json) = 'array' AND json_array_length(new.variables_json) <= 64 ELSE 0 END)
BEGIN
  SELECT RAISE(ABORT, 'invalid message template');
END;
CREATE TRIGGER message_templates_phase10_validate_update BEFORE UPDATE ON message_templates
WHEN new.workspace_id <> 'local' OR trim(new.name) = '' OR length(new.name) > 512 OR trim(new.category) = '' OR length(new.category) > 80 OR trim(new.body) = '' OR length(new.body) > 10000 OR new.missing_value_behavior NOT IN ('block', 'keep', 'empty') OR NOT (CASE WHEN json_valid(new.variables_json) THEN json_type(new.variables_json) = 'array' AND json_array_length(new.variables_json) <= 64 ELSE 0 END)
BEGIN
  SELECT RAISE(ABORT, 'invalid message template');
END;
