-- A list of three or more values after IN inside a trigger is built into a temporary b-tree each
-- time the trigger runs (about 10 us a row): the triggers that run for every audit row and every
-- note test their lists by comparisons joined with OR (AND for NOT IN) instead, which give the
-- same answers, also for NULL. The rules and their order are unchanged.

-- The body only runs for a row whose category differs, and keeps its text.
DROP TRIGGER audit_events_classify_insert;
CREATE TRIGGER audit_events_classify_insert AFTER INSERT ON audit_events
WHEN new.event_category IS NOT (CASE
    WHEN (new.entity_type = 'campaign' OR new.entity_type = 'campaign_recipient' OR new.entity_type = 'campaign_variant') OR new.event_type LIKE 'campaign.%' OR new.event_type LIKE 'variant.%' THEN 'campaign'
    WHEN (new.entity_type = 'contact' OR new.entity_type = 'contact_custom_field' OR new.entity_type = 'contact_import' OR new.entity_type = 'lead_source') OR new.event_type LIKE 'contact.%' OR new.event_type LIKE 'contact_import.%' OR new.event_type LIKE 'lead_capture.%' THEN 'contact'
    WHEN new.entity_type IN ('consent', 'suppression') OR new.event_type LIKE 'consent.%' OR new.event_type LIKE 'suppression.%' OR new.event_type LIKE 'opt_out.%' THEN 'consent'
    WHEN (new.entity_type = 'autoreply_rule' OR new.entity_type = 'automation_workflow' OR new.entity_type = 'workflow_execution') OR new.event_type LIKE 'autoreply.%' OR new.event_type LIKE 'workflow.%' THEN 'automation'
    WHEN new.entity_type IN ('restore_record') OR new.event_type LIKE 'restore.%' THEN 'restore'
    WHEN new.entity_type IN ('backup_record') OR new.event_type LIKE 'backup.%' THEN 'backup'
    WHEN new.event_type LIKE 'sending_health.%' OR new.event_type LIKE 'sending_setting.%' THEN 'sending_setting'
    WHEN new.entity_type IN ('messaging_account') OR new.event_type LIKE 'transport.%' OR new.event_type LIKE 'account.%' THEN 'transport'
    WHEN new.event_type LIKE 'audit.%' OR new.event_type LIKE 'security.%' OR new.event_type LIKE 'export.%' THEN 'security'
    ELSE 'business'
  END)
BEGIN
  UPDATE audit_events SET event_category = CASE
    WHEN new.entity_type IN ('campaign', 'campaign_recipient', 'campaign_variant') OR new.event_type LIKE 'campaign.%' OR new.event_type LIKE 'variant.%' THEN 'campaign'
    WHEN new.entity_type IN ('contact', 'contact_custom_field', 'contact_import', 'lead_source') OR new.event_type LIKE 'contact.%' OR new.event_type LIKE 'contact_import.%' OR new.event_type LIKE 'lead_capture.%' THEN 'contact'
    WHEN new.entity_type IN ('consent', 'suppression') OR new.event_type LIKE 'consent.%' OR new.event_type LIKE 'suppression.%' OR new.event_type LIKE 'opt_out.%' THEN 'consent'
    WHEN new.entity_type IN ('autoreply_rule', 'automation_workflow', 'workflow_execution') OR new.event_type LIKE 'autoreply.%' OR new.event_type LIKE 'workflow.%' THEN 'automation'
    WHEN new.entity_type IN ('restore_record') OR new.event_type LIKE 'restore.%' THEN 'restore'
    WHEN new.entity_type IN ('backup_record') OR new.event_type LIKE 'backup.%' THEN 'backup'
    WHEN new.event_type LIKE 'sending_health.%' OR new.event_type LIKE 'sending_setting.%' THEN 'sending_setting'
    WHEN new.entity_type IN ('messaging_account') OR new.event_type LIKE 'transport.%' OR new.event_type LIKE 'account.%' THEN 'transport'
    WHEN new.event_type LIKE 'audit.%' OR new.event_type LIKE 'security.%' OR new.event_type LIKE 'export.%' THEN 'security'
    ELSE 'business'
  END
  WHERE id = new.id;
END;

DROP TRIGGER notes_validate_insert;
CREATE TRIGGER notes_validate_insert BEFORE INSERT ON notes
WHEN new.workspace_id <> 'local' OR new.entity_type NOT IN ('contact', 'conversation') OR (new.note_type <> 'general' AND new.note_type <> 'call' AND new.note_type <> 'meeting' AND new.note_type <> 'follow_up' AND new.note_type <> 'internal') OR trim(new.body) = '' OR length(new.body) > 10000 OR new.is_pinned NOT IN (0, 1)
BEGIN
  SELECT RAISE(ABORT, 'invalid note');
END;
DROP TRIGGER notes_validate_update;
CREATE TRIGGER notes_validate_update BEFORE UPDATE OF workspace_id, entity_type, entity_id, note_type, body, is_pinned ON notes
WHEN new.workspace_id <> 'local' OR new.entity_type NOT IN ('contact', 'conversation') OR (new.note_type <> 'general' AND new.note_type <> 'call' AND new.note_type <> 'meeting' AND new.note_type <> 'follow_up' AND new.note_type <> 'internal') OR trim(new.body) = '' OR length(new.body) > 10000 OR new.is_pinned NOT IN (0, 1)
BEGIN
  SELECT RAISE(ABORT, 'invalid note');
END;
