CREATE TABLE campaign_snapshot_exclusions (
  id TEXT PRIMARY KEY,
  campaign_id TEXT NOT NULL REFERENCES campaigns(id) ON DELETE CASCADE,
  destination_normalized TEXT,
  display_name TEXT NOT NULL DEFAULT '',
  reason TEXT NOT NULL CHECK (reason IN ('invalid', 'duplicate', 'suppressed', 'opted_out', 'unknown_consent', 'missing_value')),
  created_at INTEGER NOT NULL
);

ALTER TABLE campaigns ADD COLUMN job_id TEXT REFERENCES jobs(id) ON DELETE SET NULL;
ALTER TABLE campaigns ADD COLUMN missing_value_behavior TEXT NOT NULL DEFAULT 'empty' CHECK (missing_value_behavior IN ('empty', 'block'));
ALTER TABLE campaigns ADD COLUMN attachment_id TEXT REFERENCES reusable_attachments(id) ON DELETE SET NULL;
ALTER TABLE campaigns ADD COLUMN safety_acknowledged_at INTEGER;
ALTER TABLE campaigns ADD COLUMN finalized_at INTEGER;
ALTER TABLE campaign_recipients ADD COLUMN display_name TEXT NOT NULL DEFAULT '';
ALTER TABLE campaign_recipients ADD COLUMN rendered_body TEXT NOT NULL DEFAULT '';
ALTER TABLE campaign_recipients ADD COLUMN snapshot_at INTEGER;
ALTER TABLE campaign_recipients ADD COLUMN final_checked_at INTEGER;
ALTER TABLE campaign_recipients ADD COLUMN transport_external_id TEXT;

CREATE INDEX idx_campaign_recipients_execution_v2 ON campaign_recipients (campaign_id, status, id);
CREATE INDEX idx_campaign_exclusions_campaign_reason ON campaign_snapshot_exclusions (campaign_id, reason, id);

CREATE TRIGGER campaign_snapshot_immutable BEFORE UPDATE OF contact_id, destination_normalized, resolved_variables_json, display_name, rendered_body, snapshot_at ON campaign_recipients
BEGIN
  SELECT RAISE(ABORT, 'campaign recipient snapshots are immutable');
END;
