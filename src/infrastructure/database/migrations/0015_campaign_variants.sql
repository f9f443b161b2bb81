CREATE TABLE campaign_recipient_events (
  id TEXT PRIMARY KEY,
  recipient_id TEXT NOT NULL REFERENCES campaign_recipients(id) ON DELETE CASCADE,
  source_message_id TEXT REFERENCES messages(id) ON DELETE SET NULL,
  event_type TEXT NOT NULL CHECK (event_type IN ('reply', 'opt_out')),
  occurred_at INTEGER NOT NULL,
  created_at INTEGER NOT NULL
);

ALTER TABLE campaigns ADD COLUMN variant_mode TEXT NOT NULL DEFAULT 'single' CHECK (variant_mode IN ('single', 'weighted', 'segment'));
ALTER TABLE campaign_variants ADD COLUMN segment_id TEXT REFERENCES segments(id) ON DELETE RESTRICT;
ALTER TABLE campaign_variants ADD COLUMN sort_order INTEGER NOT NULL DEFAULT 0;
ALTER TABLE campaign_variants ADD COLUMN updated_at INTEGER;
ALTER TABLE campaign_recipients ADD COLUMN opted_out_at INTEGER;

UPDATE campaign_variants SET updated_at = created_at,
  sort_order = (SELECT count(*) FROM campaign_variants v WHERE v.campaign_id = campaign_variants.campaign_id
    AND (v.created_at < campaign_variants.created_at OR (v.created_at = campaign_variants.created_at AND v.id < campaign_variants.id)));
DROP TRIGGER campaign_snapshot_immutable;

CREATE UNIQUE INDEX idx_campaign_variants_campaign_order ON campaign_variants (campaign_id, sort_order);
CREATE INDEX idx_campaign_variants_segment ON campaign_variants (segment_id, campaign_id);
CREATE INDEX idx_campaign_recipient_variant_metrics ON campaign_recipients (campaign_id, variant_id, status, replied_at, opted_out_at);
CREATE UNIQUE INDEX idx_campaign_recipient_event_message ON campaign_recipient_events (source_message_id) WHERE source_message_id IS NOT NULL;
CREATE INDEX idx_campaign_recipient_events_recipient_time ON campaign_recipient_events (recipient_id, occurred_at DESC, id DESC);

CREATE TRIGGER campaign_snapshot_immutable BEFORE UPDATE OF contact_id, destination_normalized, resolved_variables_json, variant_id, display_name, rendered_body, snapshot_at ON campaign_recipients
BEGIN
  SELECT RAISE(ABORT, 'campaign recipient snapshots are immutable');
END;
