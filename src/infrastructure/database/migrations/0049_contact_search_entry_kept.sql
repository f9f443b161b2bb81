-- A contact update that changes none of the searched texts or the lifecycle (an import row that
-- brings what the contact already holds, a touch of its update time) no longer deletes and
-- re-inserts its search entry: the entry would come back with the same texts, and each rewrite
-- costs the name index a segment of its own. The entry's contents are the same as before.
DROP TRIGGER contacts_search_update;
CREATE TRIGGER contacts_search_update AFTER UPDATE ON contacts
WHEN old.id IS NOT new.id OR old.display_name IS NOT new.display_name OR old.email IS NOT new.email
  OR old.first_name IS NOT new.first_name OR old.last_name IS NOT new.last_name OR old.job_title IS NOT new.job_title
  OR old.archived_at IS NOT new.archived_at OR old.deleted_at IS NOT new.deleted_at
BEGIN
  DELETE FROM search_index WHERE rowid = (SELECT entry_rowid FROM contact_search_entries WHERE contact_id = old.id);
  DELETE FROM contact_search_entries WHERE contact_id = old.id;
  INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
  SELECT 'contact', new.id, new.display_name, coalesce(new.email, ''), trim(coalesce(new.first_name, '') || ' ' || coalesce(new.last_name, '') || ' ' || coalesce(new.job_title, '')) WHERE new.archived_at IS NULL AND new.deleted_at IS NULL;
  INSERT INTO contact_search_entries (contact_id, entry_rowid) SELECT new.id, last_insert_rowid() WHERE new.archived_at IS NULL AND new.deleted_at IS NULL;
END;

-- Likewise a phone rewritten with the texts it already holds keeps its entry.
DROP TRIGGER contact_identifiers_search_update;
CREATE TRIGGER contact_identifiers_search_update AFTER UPDATE OF id, identifier_type, raw_value, normalized_value ON contact_identifiers
WHEN old.id IS NOT new.id OR old.identifier_type IS NOT new.identifier_type OR old.raw_value IS NOT new.raw_value
  OR old.normalized_value IS NOT new.normalized_value
BEGIN
  DELETE FROM contact_phone_search WHERE rowid = (SELECT entry_rowid FROM contact_phone_entries WHERE identifier_id = old.id);
  DELETE FROM contact_phone_entries WHERE identifier_id = old.id;
  INSERT INTO contact_phone_search (raw_value, normalized_value) SELECT new.raw_value, new.normalized_value WHERE new.identifier_type = 'phone';
  INSERT INTO contact_phone_entries (identifier_id, entry_rowid) SELECT new.id, last_insert_rowid() WHERE new.identifier_type = 'phone';
END;
