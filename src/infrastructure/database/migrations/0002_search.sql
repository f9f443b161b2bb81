CREATE VIRTUAL TABLE search_index USING fts5(entity_type UNINDEXED, entity_id UNINDEXED, title, subtitle, body, tokenize = 'unicode61 remove_diacritics 2');

CREATE TRIGGER search_contacts_insert AFTER INSERT ON contacts
BEGIN
  INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
  SELECT 'contact', new.id, new.display_name, coalesce(new.company, ''), coalesce(new.email, '') WHERE new.deleted_at IS NULL;
END;
CREATE TRIGGER search_contacts_update AFTER UPDATE ON contacts
BEGIN
  DELETE FROM search_index WHERE entity_type = 'contact' AND entity_id = old.id;
  INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
  SELECT 'contact', new.id, new.display_name, coalesce(new.company, ''), coalesce(new.email, '') WHERE new.deleted_at IS NULL;
END;
CREATE TRIGGER search_contacts_delete AFTER DELETE ON contacts
BEGIN
  DELETE FROM search_index WHERE entity_type = 'contact' AND entity_id = old.id;
END;
CREATE TRIGGER search_notes_insert AFTER INSERT ON notes
BEGIN
  INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
  SELECT 'note', new.id, '', new.entity_type, new.body WHERE new.deleted_at IS NULL;
END;
CREATE TRIGGER search_notes_update AFTER UPDATE ON notes
BEGIN
  DELETE FROM search_index WHERE entity_type = 'note' AND entity_id = old.id;
  INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
  SELECT 'note', new.id, '', new.entity_type, new.body WHERE new.deleted_at IS NULL;
END;
CREATE TRIGGER search_notes_delete AFTER DELETE ON notes
BEGIN
  DELETE FROM search_index WHERE entity_type = 'note' AND entity_id = old.id;
END;
CREATE TRIGGER search_messages_insert AFTER INSERT ON messages WHEN new.body IS NOT NULL
BEGIN
  INSERT INTO search_index (entity_type, entity_id, title, subtitle, body) VALUES ('message', new.id, '', '', new.body);
END;
CREATE TRIGGER search_messages_delete AFTER DELETE ON messages
BEGIN
  DELETE FROM search_index WHERE entity_type = 'message' AND entity_id = old.id;
END;
