CREATE INDEX idx_audit_entity_timeline ON audit_events (workspace_id, entity_type, entity_id, occurred_at DESC, id DESC);
CREATE INDEX idx_contact_tags_contact_timeline ON contact_tags (contact_id, created_at DESC, tag_id);
CREATE INDEX idx_notes_workspace_entity_timeline ON notes (workspace_id, entity_type, entity_id, deleted_at, updated_at DESC, id DESC);
CREATE INDEX idx_consent_contact_timeline ON consent_records (contact_id, recorded_at DESC, id DESC);
CREATE INDEX idx_campaign_recipient_contact_timeline ON campaign_recipients (contact_id, campaign_id, id);
CREATE INDEX idx_followups_contact_timeline ON followups (contact_id, created_at DESC, id DESC);
CREATE INDEX idx_tasks_contact_timeline ON tasks (contact_id, created_at DESC, id DESC);
CREATE INDEX idx_deal_history_timeline ON deal_stage_history (deal_id, changed_at DESC, id DESC);

CREATE TRIGGER notes_validate_insert BEFORE INSERT ON notes
WHEN new.workspace_id <> 'local' OR new.entity_type NOT IN ('contact', 'conversation') OR new.note_type NOT IN ('general', 'call', 'meeting', 'follow_up', 'internal') OR trim(new.body) = '' OR length(new.body) > 10000 OR new.is_pinned NOT IN (0, 1)
BEGIN
  SELECT RAISE(ABORT, 'invalid note');
END;
CREATE TRIGGER notes_validate_update BEFORE UPDATE OF workspace_id, entity_type, entity_id, note_type, body, is_pinned ON notes
WHEN new.workspace_id <> 'local' OR new.entity_type NOT IN ('contact', 'conversation') OR new.note_type NOT IN ('general', 'call', 'meeting', 'follow_up', 'internal') OR trim(new.body) = '' OR length(new.body) > 10000 OR new.is_pinned NOT IN (0, 1)
BEGIN
  SELECT RAISE(ABORT, 'invalid note');
END;
