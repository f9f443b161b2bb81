CREATE INDEX idx_contacts_workspace_consent_updated ON contacts (workspace_id, consent_state, updated_at DESC, id);
CREATE INDEX idx_contacts_workspace_lifecycle_updated ON contacts (workspace_id, deleted_at, archived_at, updated_at DESC, id);
CREATE INDEX idx_contacts_workspace_name ON contacts (workspace_id, display_name COLLATE NOCASE, id);
CREATE INDEX idx_custom_field_definitions_active_order ON contact_custom_field_definitions (workspace_id, is_active, sort_order, id);
CREATE INDEX idx_custom_field_values_definition_contact ON contact_custom_field_values (field_definition_id, contact_id);

CREATE TRIGGER validate_custom_field_type_insert BEFORE INSERT ON contact_custom_field_definitions
WHEN new.field_type NOT IN ('text', 'number', 'boolean', 'date', 'single_select', 'multi_select')
BEGIN
  SELECT RAISE(ABORT, 'invalid custom field type');
END;
CREATE TRIGGER validate_custom_field_type_update BEFORE UPDATE OF field_type ON contact_custom_field_definitions
WHEN new.field_type NOT IN ('text', 'number', 'boolean', 'date', 'single_select', 'multi_select')
BEGIN
  SELECT RAISE(ABORT, 'invalid custom field type');
END;
