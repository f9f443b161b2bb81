ALTER TABLE contacts ADD COLUMN is_incomplete INTEGER NOT NULL DEFAULT 0 CHECK (is_incomplete IN (0, 1));
ALTER TABLE contacts ADD COLUMN portable_telegram_username TEXT;
ALTER TABLE contacts ADD COLUMN portable_telegram_user_id TEXT;
ALTER TABLE contacts ADD COLUMN portable_payment_terms_days INTEGER CHECK (portable_payment_terms_days BETWEEN 0 AND 3650);

DROP TRIGGER contacts_search_insert;
DROP TRIGGER contacts_search_update;
DROP TRIGGER contacts_search_delete;
-- Locates each contact's search entry by the entry's rowid: the entity id column is not indexed,
-- so looking an entry up by it would scan the whole index on every contact change.
CREATE TABLE contact_search_entries (
  contact_id TEXT PRIMARY KEY,
  entry_rowid INTEGER NOT NULL UNIQUE
) WITHOUT ROWID;
DELETE FROM search_index WHERE entity_type = 'contact';
INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
SELECT 'contact', c.id, c.display_name, coalesce(c.email, ''), trim(coalesce(c.first_name, '') || ' ' || coalesce(c.last_name, '') || ' ' || coalesce(c.job_title, '')) FROM contacts c WHERE c.archived_at IS NULL AND c.deleted_at IS NULL;
INSERT INTO contact_search_entries (contact_id, entry_rowid)
SELECT entity_id, rowid FROM search_index WHERE entity_type = 'contact';

CREATE TRIGGER contacts_search_insert AFTER INSERT ON contacts
BEGIN
  INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
  SELECT 'contact', new.id, new.display_name, coalesce(new.email, ''), trim(coalesce(new.first_name, '') || ' ' || coalesce(new.last_name, '') || ' ' || coalesce(new.job_title, '')) WHERE new.archived_at IS NULL AND new.deleted_at IS NULL;
  INSERT INTO contact_search_entries (contact_id, entry_rowid) SELECT new.id, last_insert_rowid() WHERE new.archived_at IS NULL AND new.deleted_at IS NULL;
END;
CREATE TRIGGER contacts_search_update AFTER UPDATE ON contacts
BEGIN
  DELETE FROM search_index WHERE rowid = (SELECT entry_rowid FROM contact_search_entries WHERE contact_id = old.id);
  DELETE FROM contact_search_entries WHERE contact_id = old.id;
  INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
  SELECT 'contact', new.id, new.display_name, coalesce(new.email, ''), trim(coalesce(new.first_name, '') || ' ' || coalesce(new.last_name, '') || ' ' || coalesce(new.job_title, '')) WHERE new.archived_at IS NULL AND new.deleted_at IS NULL;
  INSERT INTO contact_search_entries (contact_id, entry_rowid) SELECT new.id, last_insert_rowid() WHERE new.archived_at IS NULL AND new.deleted_at IS NULL;
END;
CREATE TRIGGER contacts_search_delete AFTER DELETE ON contacts
BEGIN
  DELETE FROM search_index WHERE rowid = (SELECT entry_rowid FROM contact_search_entries WHERE contact_id = old.id);
  DELETE FROM contact_search_entries WHERE contact_id = old.id;
END;

-- A contact's phone rows are read for every listed contact and removed with every deleted one;
-- without this index each of those scans the whole identifier table.
CREATE INDEX idx_contact_identifiers_contact ON contact_identifiers (contact_id);

-- The sending-health count of an account's attempts starts from the account's campaigns (all of
-- them, archived ones too) and seeks each recipient's attempts since the window start; starting
-- from the window instead visits every account's recent attempts once per account listed.
CREATE INDEX idx_campaigns_account_history ON campaigns (account_id, id);
CREATE INDEX idx_campaign_attempts_recipient_window ON campaign_attempts (recipient_id, attempted_at, outcome);
