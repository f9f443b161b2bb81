ALTER TABLE audit_events ADD COLUMN event_category TEXT NOT NULL DEFAULT 'business' CHECK (event_category IN ('campaign', 'contact', 'consent', 'automation', 'restore', 'backup', 'transport', 'sending_setting', 'security', 'business'));

UPDATE audit_events SET event_category = CASE
    WHEN entity_type IN ('campaign', 'campaign_recipient', 'campaign_variant') OR event_type LIKE 'campaign.%' OR event_type LIKE 'variant.%' THEN 'campaign'
    WHEN entity_type IN ('contact', 'contact_custom_field', 'contact_import', 'lead_source') OR event_type LIKE 'contact.%' OR event_type LIKE 'contact_import.%' OR event_type LIKE 'lead_capture.%' THEN 'contact'
    WHEN entity_type IN ('consent', 'suppression') OR event_type LIKE 'consent.%' OR event_type LIKE 'suppression.%' OR event_type LIKE 'opt_out.%' THEN 'consent'
    WHEN entity_type IN ('autoreply_rule', 'automation_workflow', 'workflow_execution') OR event_type LIKE 'autoreply.%' OR event_type LIKE 'workflow.%' THEN 'automation'
    WHEN entity_type IN ('restore_record') OR event_type LIKE 'restore.%' THEN 'restore'
    WHEN entity_type IN ('backup_record') OR event_type LIKE 'backup.%' THEN 'backup'
    WHEN event_type LIKE 'sending_health.%' OR event_type LIKE 'sending_setting.%' THEN 'sending_setting'
    WHEN entity_type IN ('messaging_account') OR event_type LIKE 'transport.%' OR event_type LIKE 'account.%' THEN 'transport'
    WHEN event_type LIKE 'audit.%' OR event_type LIKE 'security.%' OR event_type LIKE 'export.%' THEN 'security'
    ELSE 'business'
  END;

CREATE INDEX idx_audit_actor_browse ON audit_events (workspace_id, actor_type, actor_id, occurred_at DESC, id DESC);
CREATE INDEX idx_audit_category_browse ON audit_events (workspace_id, event_category, occurred_at DESC, id DESC);
CREATE INDEX idx_audit_event_browse ON audit_events (workspace_id, event_type, occurred_at DESC, id DESC);

CREATE TRIGGER audit_events_classify_insert AFTER INSERT ON audit_events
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
