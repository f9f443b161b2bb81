-- Each campaign's recipient counts as the campaign list shows them: every recipient, the
-- acknowledged ones, and the failed or ambiguous ones. Counting them on each poll of the list
-- read every recipient of a large campaign three times while its run waited for the database;
-- the triggers keep the counts in the very statement (and so the transaction) that inserts,
-- deletes or changes a recipient, whichever code makes the change.
CREATE TABLE campaign_recipient_counts (
  campaign_id TEXT PRIMARY KEY REFERENCES campaigns(id) ON DELETE CASCADE,
  total INTEGER NOT NULL DEFAULT 0,
  acknowledged INTEGER NOT NULL DEFAULT 0,
  failed INTEGER NOT NULL DEFAULT 0
) WITHOUT ROWID;

INSERT INTO campaign_recipient_counts (campaign_id, total, acknowledged, failed)
SELECT campaign_id, count(*), sum(status = 'acknowledged'), sum(status IN ('failed', 'ambiguous'))
FROM campaign_recipients GROUP BY campaign_id;

CREATE TRIGGER campaign_recipient_counts_insert AFTER INSERT ON campaign_recipients
BEGIN
  INSERT INTO campaign_recipient_counts (campaign_id, total, acknowledged, failed)
  VALUES (new.campaign_id, 1, new.status = 'acknowledged', new.status IN ('failed', 'ambiguous'))
  ON CONFLICT (campaign_id) DO UPDATE SET total = total + 1, acknowledged = acknowledged + excluded.acknowledged,
                                          failed = failed + excluded.failed;
END;

CREATE TRIGGER campaign_recipient_counts_delete AFTER DELETE ON campaign_recipients
BEGIN
  UPDATE campaign_recipient_counts
  SET total = total - 1, acknowledged = acknowledged - (old.status = 'acknowledged'),
      failed = failed - (old.status IN ('failed', 'ambiguous'))
  WHERE campaign_id = old.campaign_id;
END;

-- Fires only when a count changes: a recipient taken for sending ('pending' to 'sending') costs
-- nothing here.
CREATE TRIGGER campaign_recipient_counts_update AFTER UPDATE OF status, campaign_id ON campaign_recipients
WHEN old.campaign_id IS NOT new.campaign_id
  OR (old.status = 'acknowledged') IS NOT (new.status = 'acknowledged')
  OR (old.status IN ('failed', 'ambiguous')) IS NOT (new.status IN ('failed', 'ambiguous'))
BEGIN
  UPDATE campaign_recipient_counts
  SET total = total - 1, acknowledged = acknowledged - (old.status = 'acknowledged'),
      failed = failed - (old.status IN ('failed', 'ambiguous'))
  WHERE campaign_id = old.campaign_id;
  INSERT INTO campaign_recipient_counts (campaign_id, total, acknowledged, failed)
  VALUES (new.campaign_id, 1, new.status = 'acknowledged', new.status IN ('failed', 'ambiguous'))
  ON CONFLICT (campaign_id) DO UPDATE SET total = total + 1, acknowledged = acknowledged + excluded.acknowledged,
                                          failed = failed + excluded.failed;
END;
