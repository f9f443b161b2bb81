-- The campaign list shows each campaign's most recent error code. Without this index every
-- campaign's coded recipients were read and sorted on each poll of the list; with it the newest
-- one is the first entry of its campaign.
CREATE INDEX idx_campaign_recipients_last_error ON campaign_recipients (campaign_id, coalesce(final_checked_at, snapshot_at) DESC, id DESC) WHERE last_error_code IS NOT NULL;
