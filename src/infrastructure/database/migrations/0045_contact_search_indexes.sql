-- Contact search over a large table: prefix indexes for the name index, so a one- to three-letter
-- prefix reads one list instead of merging every word it begins; and a trigram index of the phone
-- texts, so a phone search seeks the rows holding the digits instead of testing every identifier.
DROP TRIGGER contacts_search_insert;
DROP TRIGGER contacts_search_update;
DROP TRIGGER contacts_search_delete;

-- FTS5 cannot change a table's options in place: the table is made again with the same columns and
-- refilled with the same entries, and the rowid map is rebuilt for the new rowids.
DROP TABLE search_index;
CREATE VIRTUAL TABLE search_index USING fts5(entity_type UNINDEXED, entity_id UNINDEXED, title, subtitle, body, tokenize = 'unicode61 remove_diacritics 2', prefix = '1 2 3');
DELETE FROM contact_search_entries;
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

-- One entry per phone row (every lifecycle state), its texts as entered and normalised. Trigram
-- matching is case-insensitive, so it finds every row a LIKE on those texts finds (and perhaps a
-- few more): the contact list narrows with it and then applies the LIKE itself. Entries are found
-- by their rowid through contact_phone_entries, as the contact entries are.
CREATE VIRTUAL TABLE contact_phone_search USING fts5(raw_value, normalized_value, tokenize = 'trigram case_sensitive 0');
CREATE TABLE contact_phone_entries (
  identifier_id TEXT PRIMARY KEY,
  entry_rowid INTEGER NOT NULL UNIQUE
) WITHOUT ROWID;
INSERT INTO contact_phone_search (rowid, raw_value, normalized_value)
SELECT i.rowid, i.raw_value, i.normalized_value FROM contact_identifiers i WHERE i.identifier_type = 'phone';
INSERT INTO contact_phone_entries (identifier_id, entry_rowid)
SELECT i.id, i.rowid FROM contact_identifiers i WHERE i.identifier_type = 'phone';

CREATE TRIGGER contact_identifiers_search_insert AFTER INSERT ON contact_identifiers
WHEN new.identifier_type = 'phone'
BEGIN
  INSERT INTO contact_phone_search (raw_value, normalized_value) VALUES (new.raw_value, new.normalized_value);
  INSERT INTO contact_phone_entries (identifier_id, entry_rowid) VALUES (new.id, last_insert_rowid());
END;
CREATE TRIGGER contact_identifiers_search_update AFTER UPDATE OF id, identifier_type, raw_value, normalized_value ON contact_identifiers
BEGIN
  DELETE FROM contact_phone_search WHERE rowid = (SELECT entry_rowid FROM contact_phone_entries WHERE identifier_id = old.id);
  DELETE FROM contact_phone_entries WHERE identifier_id = old.id;
  INSERT INTO contact_phone_search (raw_value, normalized_value) SELECT new.raw_value, new.normalized_value WHERE new.identifier_type = 'phone';
  INSERT INTO contact_phone_entries (identifier_id, entry_rowid) SELECT new.id, last_insert_rowid() WHERE new.identifier_type = 'phone';
END;
CREATE TRIGGER contact_identifiers_search_delete AFTER DELETE ON contact_identifiers
BEGIN
  DELETE FROM contact_phone_search WHERE rowid = (SELECT entry_rowid FROM contact_phone_entries WHERE identifier_id = old.id);
  DELETE FROM contact_phone_entries WHERE identifier_id = old.id;
END;

-- The list's total under a consent, calling-code or lead-source filter, and the contacts tested
-- against a broad search, are read from this index alone instead of from every contact row.
CREATE INDEX idx_contacts_listing_filters ON contacts (workspace_id, deleted_at, archived_at, consent_state, country_code, source_id);
