DROP TRIGGER IF EXISTS search_notes_insert;
DROP TRIGGER IF EXISTS search_notes_update;
DROP TRIGGER IF EXISTS search_notes_delete;
DROP TRIGGER IF EXISTS search_messages_insert;
DROP TRIGGER IF EXISTS search_messages_update;
DROP TRIGGER IF EXISTS search_messages_delete;
UPDATE messages SET status = 'ambiguous', updated_at = (CAST(strftime('%s', 'now') AS INTEGER) * 1000) WHERE direction = 'outbound' AND status IN ('pending', 'sending');
UPDATE conversations SET archived_at = coalesce(archived_at, (CAST(strftime('%s', 'now') AS INTEGER) * 1000)), unread_count = 0, updated_at = (CAST(strftime('%s', 'now') AS INTEGER) * 1000)
WHERE archived_at IS NULL OR unread_count <> 0;
UPDATE followups SET status = 'cancelled', notification_requested = 0, completed_at = NULL, updated_at = (CAST(strftime('%s', 'now') AS INTEGER) * 1000)
WHERE status = 'pending' OR notification_requested <> 0;
UPDATE jobs SET status = 'cancelled', lease_owner = NULL, lease_until = NULL, pause_requested = 0, cancel_requested = 0,
  completed_at = (CAST(strftime('%s', 'now') AS INTEGER) * 1000), last_error_code = 'FEATURE_REMOVED', last_error_detail_safe = 'Follow-up reminders were retired from Lumapost.',
  last_error_retryable = 0, updated_at = (CAST(strftime('%s', 'now') AS INTEGER) * 1000)
WHERE status IN ('pending', 'running', 'paused') AND id IN (SELECT job_id FROM reminder_jobs WHERE entity_type = 'followup');
DELETE FROM reminder_jobs WHERE entity_type = 'followup' AND job_id IN
  (SELECT id FROM jobs WHERE status = 'cancelled' AND last_error_code = 'FEATURE_REMOVED' AND last_error_detail_safe = 'Follow-up reminders were retired from Lumapost.');
UPDATE automation_workflows SET is_enabled = 0, updated_at = (CAST(strftime('%s', 'now') AS INTEGER) * 1000)
WHERE is_enabled <> 0 AND EXISTS (SELECT 1 FROM automation_versions v, json_each(CASE WHEN json_valid(v.graph_json) THEN v.graph_json ELSE '{}' END, '$.nodes') n
    WHERE v.workflow_id = automation_workflows.id AND v.version = automation_workflows.active_version
      AND json_extract(n.value, '$.type') = 'action'
      AND coalesce(json_extract(n.value, '$.action'), json_extract(n.value, '$.actionType'), json_extract(n.value, '$.config.action'), json_extract(n.value, '$.config.actionType')) IN ('create_followup', 'set_conversation_status'));
DELETE FROM search_index WHERE entity_type = 'message'
  OR (entity_type = 'note' AND entity_id IN (SELECT id FROM notes WHERE entity_type = 'conversation'));
DELETE FROM search_index_staging WHERE entity_type = 'message'
  OR (entity_type = 'note' AND entity_id IN (SELECT id FROM notes WHERE entity_type = 'conversation'));
UPDATE search_source_revision SET revision = revision + 1 WHERE singleton = 1;

CREATE TRIGGER search_notes_insert AFTER INSERT ON notes
BEGIN
  INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
  SELECT 'note', new.id, '', new.entity_type, new.body WHERE new.deleted_at IS NULL AND new.entity_type = 'contact';
  UPDATE search_source_revision SET revision = revision + 1 WHERE singleton = 1;
END;
CREATE TRIGGER search_notes_update AFTER UPDATE ON notes
BEGIN
  DELETE FROM search_index WHERE entity_type = 'note' AND entity_id = old.id;
  INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
  SELECT 'note', new.id, '', new.entity_type, new.body WHERE new.deleted_at IS NULL AND new.entity_type = 'contact';
  UPDATE search_source_revision SET revision = revision + 1 WHERE singleton = 1;
END;
CREATE TRIGGER search_notes_delete AFTER DELETE ON notes
BEGIN
  DELETE FROM search_index WHERE entity_type = 'note' AND entity_id = old.id;
  UPDATE search_source_revision SET revision = revision + 1 WHERE singleton = 1;
END;
