UPDATE tasks SET status = 'cancelled', deleted_at = (CAST(strftime('%s', 'now') AS INTEGER) * 1000), completed_at = coalesce(completed_at, (CAST(strftime('%s', 'now') AS INTEGER) * 1000)), updated_at = (CAST(strftime('%s', 'now') AS INTEGER) * 1000) WHERE deleted_at IS NULL;
UPDATE pipelines SET archived_at = (CAST(strftime('%s', 'now') AS INTEGER) * 1000), updated_at = (CAST(strftime('%s', 'now') AS INTEGER) * 1000) WHERE archived_at IS NULL;
UPDATE segments SET archived_at = (CAST(strftime('%s', 'now') AS INTEGER) * 1000), updated_at = (CAST(strftime('%s', 'now') AS INTEGER) * 1000) WHERE archived_at IS NULL;
UPDATE quick_replies SET is_active = 0, archived_at = coalesce(archived_at, (CAST(strftime('%s', 'now') AS INTEGER) * 1000)), updated_at = (CAST(strftime('%s', 'now') AS INTEGER) * 1000) WHERE is_active <> 0 OR archived_at IS NULL;
UPDATE automation_workflows SET is_enabled = 0, archived_at = coalesce(archived_at, (CAST(strftime('%s', 'now') AS INTEGER) * 1000)), updated_at = (CAST(strftime('%s', 'now') AS INTEGER) * 1000) WHERE is_enabled <> 0 OR archived_at IS NULL;
UPDATE automation_executions SET status = 'cancelled', cancel_requested = 1, scheduled_resume_at = NULL, updated_at = (CAST(strftime('%s', 'now') AS INTEGER) * 1000)
WHERE status IN ('pending', 'running', 'waiting');
UPDATE jobs SET status = 'cancelled', lease_owner = NULL, lease_until = NULL, pause_requested = 0, cancel_requested = 0,
  completed_at = coalesce(completed_at, (CAST(strftime('%s', 'now') AS INTEGER) * 1000)), last_error_code = 'FEATURE_RETIRED', last_error_detail_safe = 'This optional feature was retired from Lumapost.',
  last_error_retryable = 0, updated_at = (CAST(strftime('%s', 'now') AS INTEGER) * 1000)
WHERE job_type IN ('local_reminder', 'workflow_run', 'workflow_delay', 'index_rebuild') AND status IN ('pending', 'running', 'paused');
UPDATE search_rebuilds SET status = 'cancelled' WHERE status IN ('queued', 'running', 'paused');
DROP TRIGGER IF EXISTS search_contacts_insert;
DROP TRIGGER IF EXISTS search_contacts_update;
DROP TRIGGER IF EXISTS search_contacts_delete;
DROP TRIGGER IF EXISTS search_companies_insert;
DROP TRIGGER IF EXISTS search_companies_update;
DROP TRIGGER IF EXISTS search_companies_delete;
DROP TRIGGER IF EXISTS search_phones_insert;
DROP TRIGGER IF EXISTS search_phones_update;
DROP TRIGGER IF EXISTS search_phones_delete;
DROP TRIGGER IF EXISTS search_messages_insert;
DROP TRIGGER IF EXISTS search_messages_update;
DROP TRIGGER IF EXISTS search_messages_delete;
DROP TRIGGER IF EXISTS search_notes_insert;
DROP TRIGGER IF EXISTS search_notes_update;
DROP TRIGGER IF EXISTS search_notes_delete;
DROP TRIGGER IF EXISTS search_tags_insert;
DROP TRIGGER IF EXISTS search_tags_update;
DROP TRIGGER IF EXISTS search_tags_delete;
DROP TRIGGER IF EXISTS search_campaigns_insert;
DROP TRIGGER IF EXISTS search_campaigns_update;
DROP TRIGGER IF EXISTS search_campaigns_delete;
DROP TRIGGER IF EXISTS search_deals_insert;
DROP TRIGGER IF EXISTS search_deals_update;
DROP TRIGGER IF EXISTS search_deals_delete;
DELETE FROM search_index;
DELETE FROM search_index_staging;
INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
SELECT 'contact', id, display_name, coalesce(email, ''), coalesce(company, '') FROM contacts WHERE archived_at IS NULL AND deleted_at IS NULL;

CREATE TRIGGER contacts_search_insert AFTER INSERT ON contacts
BEGIN
  INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
  SELECT 'contact', new.id, new.display_name, coalesce(new.email, ''), coalesce(new.company, '') WHERE new.archived_at IS NULL AND new.deleted_at IS NULL;
END;
CREATE TRIGGER contacts_search_update AFTER UPDATE ON contacts
BEGIN
  DELETE FROM search_index WHERE entity_type = 'contact' AND entity_id = old.id;
  INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
  SELECT 'contact', new.id, new.display_name, coalesce(new.email, ''), coalesce(new.company, '') WHERE new.archived_at IS NULL AND new.deleted_at IS NULL;
END;
CREATE TRIGGER contacts_search_delete AFTER DELETE ON contacts
BEGIN
  DELETE FROM search_index WHERE entity_type = 'contact' AND entity_id = old.id;
END;
