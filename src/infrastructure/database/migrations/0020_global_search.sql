CREATE TABLE search_rebuilds (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  job_id TEXT NOT NULL UNIQUE REFERENCES jobs(id) ON DELETE CASCADE,
  status TEXT NOT NULL CHECK (status IN ('queued', 'running', 'paused', 'completed', 'failed', 'cancelled')),
  source_revision INTEGER,
  indexed_count INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  completed_at INTEGER
);

CREATE TABLE search_source_revision (
  singleton INTEGER PRIMARY KEY CHECK (singleton = 1),
  revision INTEGER NOT NULL DEFAULT 0
);

DROP TRIGGER IF EXISTS search_contacts_insert;
DROP TRIGGER IF EXISTS search_contacts_update;
DROP TRIGGER IF EXISTS search_contacts_delete;
DROP TRIGGER IF EXISTS search_notes_insert;
DROP TRIGGER IF EXISTS search_notes_update;
DROP TRIGGER IF EXISTS search_notes_delete;
DROP TRIGGER IF EXISTS search_messages_insert;
DROP TRIGGER IF EXISTS search_messages_update;
DROP TRIGGER IF EXISTS search_messages_delete;
INSERT INTO search_source_revision (singleton, revision) VALUES (1, 0);
CREATE VIRTUAL TABLE search_index_staging USING fts5(rebuild_id UNINDEXED, entity_type UNINDEXED, entity_id UNINDEXED, title, subtitle, body, tokenize = 'unicode61 remove_diacritics 2');
DELETE FROM search_index;
INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
SELECT 'contact', t.id, t.display_name, coalesce(t.email, ''), coalesce(t.company, '') FROM contacts t WHERE t.archived_at IS NULL AND t.deleted_at IS NULL;
INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
SELECT 'company', t.id, t.company, '', '' FROM contacts t WHERE t.archived_at IS NULL AND t.deleted_at IS NULL AND trim(coalesce(t.company, '')) <> '';
INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
SELECT 'phone', t.id, t.normalized_value, t.raw_value, '' FROM contact_identifiers t WHERE t.identifier_type = 'phone';
INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
SELECT 'message', t.id, '', '', t.body FROM messages t WHERE t.body IS NOT NULL;
INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
SELECT 'note', t.id, '', t.entity_type, t.body FROM notes t WHERE t.deleted_at IS NULL;
INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
SELECT 'tag', t.id, t.name, coalesce(t.category, ''), '' FROM tags t WHERE 1;
INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
SELECT 'campaign', t.id, t.name, t.status, t.message_body FROM campaigns t WHERE t.archived_at IS NULL;
INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
SELECT 'deal', t.id, t.title, '', coalesce(t.note, '') FROM deals t WHERE t.archived_at IS NULL;

CREATE INDEX idx_search_rebuilds_status ON search_rebuilds (workspace_id, status, created_at DESC);

CREATE TRIGGER search_contacts_insert AFTER INSERT ON contacts
BEGIN
  INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
  SELECT 'contact', new.id, new.display_name, coalesce(new.email, ''), coalesce(new.company, '') WHERE new.archived_at IS NULL AND new.deleted_at IS NULL;
  UPDATE search_source_revision SET revision = revision + 1 WHERE singleton = 1;
END;
CREATE TRIGGER search_contacts_update AFTER UPDATE ON contacts
BEGIN
  DELETE FROM search_index WHERE entity_type = 'contact' AND entity_id = old.id;
  INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
  SELECT 'contact', new.id, new.display_name, coalesce(new.email, ''), coalesce(new.company, '') WHERE new.archived_at IS NULL AND new.deleted_at IS NULL;
  UPDATE search_source_revision SET revision = revision + 1 WHERE singleton = 1;
END;
CREATE TRIGGER search_contacts_delete AFTER DELETE ON contacts
BEGIN
  DELETE FROM search_index WHERE entity_type = 'contact' AND entity_id = old.id;
  UPDATE search_source_revision SET revision = revision + 1 WHERE singleton = 1;
END;
CREATE TRIGGER search_companies_insert AFTER INSERT ON contacts
BEGIN
  INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
  SELECT 'company', new.id, new.company, '', '' WHERE new.archived_at IS NULL AND new.deleted_at IS NULL AND trim(coalesce(new.company, '')) <> '';
  UPDATE search_source_revision SET revision = revision + 1 WHERE singleton = 1;
END;
CREATE TRIGGER search_companies_update AFTER UPDATE ON contacts
BEGIN
  DELETE FROM search_index WHERE entity_type = 'company' AND entity_id = old.id;
  INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
  SELECT 'company', new.id, new.company, '', '' WHERE new.archived_at IS NULL AND new.deleted_at IS NULL AND trim(coalesce(new.company, '')) <> '';
  UPDATE search_source_revision SET revision = revision + 1 WHERE singleton = 1;
END;
CREATE TRIGGER search_companies_delete AFTER DELETE ON contacts
BEGIN
  DELETE FROM search_index WHERE entity_type = 'company' AND entity_id = old.id;
  UPDATE search_source_revision SET revision = revision + 1 WHERE singleton = 1;
END;
CREATE TRIGGER search_phones_insert AFTER INSERT ON contact_identifiers
BEGIN
  INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
  SELECT 'phone', new.id, new.normalized_value, new.raw_value, '' WHERE new.identifier_type = 'phone';
  UPDATE search_source_revision SET revision = revision + 1 WHERE singleton = 1;
END;
CREATE TRIGGER search_phones_update AFTER UPDATE ON contact_identifiers
BEGIN
  DELETE FROM search_index WHERE entity_type = 'phone' AND entity_id = old.id;
  INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
  SELECT 'phone', new.id, new.normalized_value, new.raw_value, '' WHERE new.identifier_type = 'phone';
  UPDATE search_source_revision SET revision = revision + 1 WHERE singleton = 1;
END;
CREATE TRIGGER search_phones_delete AFTER DELETE ON contact_identifiers
BEGIN
  DELETE FROM search_index WHERE entity_type = 'phone' AND entity_id = old.id;
  UPDATE search_source_revision SET revision = revision + 1 WHERE singleton = 1;
END;
CREATE TRIGGER search_messages_insert AFTER INSERT ON messages
BEGIN
  INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
  SELECT 'message', new.id, '', '', new.body WHERE new.body IS NOT NULL;
  UPDATE search_source_revision SET revision = revision + 1 WHERE singleton = 1;
END;
CREATE TRIGGER search_messages_update AFTER UPDATE ON messages
BEGIN
  DELETE FROM search_index WHERE entity_type = 'message' AND entity_id = old.id;
  INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
  SELECT 'message', new.id, '', '', new.body WHERE new.body IS NOT NULL;
  UPDATE search_source_revision SET revision = revision + 1 WHERE singleton = 1;
END;
CREATE TRIGGER search_messages_delete AFTER DELETE ON messages
BEGIN
  DELETE FROM search_index WHERE entity_type = 'message' AND entity_id = old.id;
  UPDATE search_source_revision SET revision = revision + 1 WHERE singleton = 1;
END;
CREATE TRIGGER search_notes_insert AFTER INSERT ON notes
BEGIN
  INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
  SELECT 'note', new.id, '', new.entity_type, new.body WHERE new.deleted_at IS NULL;
  UPDATE search_source_revision SET revision = revision + 1 WHERE singleton = 1;
END;
CREATE TRIGGER search_notes_update AFTER UPDATE ON notes
BEGIN
  DELETE FROM search_index WHERE entity_type = 'note' AND entity_id = old.id;
  INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
  SELECT 'note', new.id, '', new.entity_type, new.body WHERE new.deleted_at IS NULL;
  UPDATE search_source_revision SET revision = revision + 1 WHERE singleton = 1;
END;
CREATE TRIGGER search_notes_delete AFTER DELETE ON notes
BEGIN
  DELETE FROM search_index WHERE entity_type = 'note' AND entity_id = old.id;
  UPDATE search_source_revision SET revision = revision + 1 WHERE singleton = 1;
END;
CREATE TRIGGER search_tags_insert AFTER INSERT ON tags
BEGIN
  INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
  SELECT 'tag', new.id, new.name, coalesce(new.category, ''), '' WHERE 1;
  UPDATE search_source_revision SET revision = revision + 1 WHERE singleton = 1;
END;
CREATE TRIGGER search_tags_update AFTER UPDATE ON tags
BEGIN
  DELETE FROM search_index WHERE entity_type = 'tag' AND entity_id = old.id;
  INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
  SELECT 'tag', new.id, new.name, coalesce(new.category, ''), '' WHERE 1;
  UPDATE search_source_revision SET revision = revision + 1 WHERE singleton = 1;
END;
CREATE TRIGGER search_tags_delete AFTER DELETE ON tags
BEGIN
  DELETE FROM search_index WHERE entity_type = 'tag' AND entity_id = old.id;
  UPDATE search_source_revision SET revision = revision + 1 WHERE singleton = 1;
END;
CREATE TRIGGER search_campaigns_insert AFTER INSERT ON campaigns
BEGIN
  INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
  SELECT 'campaign', new.id, new.name, new.status, new.message_body WHERE new.archived_at IS NULL;
  UPDATE search_source_revision SET revision = revision + 1 WHERE singleton = 1;
END;
CREATE TRIGGER search_campaigns_update AFTER UPDATE ON campaigns
BEGIN
  DELETE FROM search_index WHERE entity_type = 'campaign' AND entity_id = old.id;
  INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
  SELECT 'campaign', new.id, new.name, new.status, new.message_body WHERE new.archived_at IS NULL;
  UPDATE search_source_revision SET revision = revision + 1 WHERE singleton = 1;
END;
CREATE TRIGGER search_campaigns_delete AFTER DELETE ON campaigns
BEGIN
  DELETE FROM search_index WHERE entity_type = 'campaign' AND entity_id = old.id;
  UPDATE search_source_revision SET revision = revision + 1 WHERE singleton = 1;
END;
CREATE TRIGGER search_deals_insert AFTER INSERT ON deals
BEGIN
  INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
  SELECT 'deal', new.id, new.title, '', coalesce(new.note, '') WHERE new.archived_at IS NULL;
  UPDATE search_source_revision SET revision = revision + 1 WHERE singleton = 1;
END;
CREATE TRIGGER search_deals_update AFTER UPDATE ON deals
BEGIN
  DELETE FROM search_index WHERE entity_type = 'deal' AND entity_id = old.id;
  INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
  SELECT 'deal', new.id, new.title, '', coalesce(new.note, '') WHERE new.archived_at IS NULL;
  UPDATE search_source_revision SET revision = revision + 1 WHERE singleton = 1;
END;
CREATE TRIGGER search_deals_delete AFTER DELETE ON deals
BEGIN
  DELETE FROM search_index WHERE entity_type = 'deal' AND entity_id = old.id;
  UPDATE search_source_revision SET revision = revision + 1 WHERE singleton = 1;
END;
