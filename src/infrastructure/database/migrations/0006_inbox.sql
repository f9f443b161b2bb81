CREATE INDEX idx_notes_entity_pinned ON notes (entity_type, entity_id, deleted_at, is_pinned DESC, updated_at DESC, id DESC);
CREATE INDEX idx_conversations_inbox_latest ON conversations (workspace_id, archived_at, latest_message_at DESC, id DESC);
CREATE INDEX idx_conversations_inbox_state_priority ON conversations (workspace_id, archived_at, status, priority, latest_message_at DESC, id DESC);
CREATE INDEX idx_conversations_inbox_unread ON conversations (workspace_id, archived_at, unread_count, latest_message_at DESC, id DESC);
CREATE INDEX idx_message_attachments_message ON message_attachments (message_id, created_at, id);
CREATE INDEX idx_deals_board_active ON deals (pipeline_id, stage_id, archived_at, updated_at DESC, id DESC);
CREATE INDEX idx_deals_contact_active ON deals (contact_id, archived_at, updated_at DESC, id DESC);

CREATE TRIGGER search_messages_update AFTER UPDATE OF body ON messages
BEGIN
  DELETE FROM search_index WHERE entity_type = 'message' AND entity_id = old.id;
  INSERT INTO search_index (entity_type, entity_id, title, subtitle, body) SELECT 'message', new.id, '', '', new.body WHERE new.body IS NOT NULL;
END;
CREATE TRIGGER validate_conversation_unread_insert BEFORE INSERT ON conversations
WHEN new.unread_count < 0
BEGIN
  SELECT RAISE(ABORT, 'conversation unread count cannot be negative');
END;
CREATE TRIGGER validate_conversation_unread_update BEFORE UPDATE OF unread_count ON conversations
WHEN new.unread_count < 0
BEGIN
  SELECT RAISE(ABORT, 'conversation unread count cannot be negative');
END;
CREATE TRIGGER validate_message_kind_insert BEFORE INSERT ON messages
WHEN new.message_type NOT IN ('text', 'image', 'video', 'document', 'voice', 'sticker', 'location', 'contact', 'system', 'unsupported')
BEGIN
  SELECT RAISE(ABORT, 'invalid message type');
END;
CREATE TRIGGER validate_message_kind_update BEFORE UPDATE OF message_type ON messages
WHEN new.message_type NOT IN ('text', 'image', 'video', 'document', 'voice', 'sticker', 'location', 'contact', 'system', 'unsupported')
BEGIN
  SELECT RAISE(ABORT, 'invalid message type');
END;
CREATE TRIGGER validate_message_status_insert BEFORE INSERT ON messages
WHEN new.status NOT IN ('received', 'queued', 'sending', 'sent', 'acknowledged', 'delivered', 'read', 'failed', 'ambiguous', 'unsupported')
BEGIN
  SELECT RAISE(ABORT, 'invalid message status');
END;
CREATE TRIGGER validate_message_status_update BEFORE UPDATE OF status ON messages
WHEN new.status NOT IN ('received', 'queued', 'sending', 'sent', 'acknowledged', 'delivered', 'read', 'failed', 'ambiguous', 'unsupported')
BEGIN
  SELECT RAISE(ABORT, 'invalid message status');
END;
CREATE TRIGGER validate_attachment_path_insert BEFORE INSERT ON message_attachments
WHEN trim(new.safe_relative_path) = '' OR substr(new.safe_relative_path, 1, 1) IN ('/', '\') OR new.safe_relative_path GLOB '[A-Za-z]:*' OR instr(new.safe_relative_path, '\') > 0 OR instr(('/' || new.safe_relative_path || '/'), '/../') > 0 OR instr(('/' || new.safe_relative_path || '/'), '/./') > 0
BEGIN
  SELECT RAISE(ABORT, 'unsafe attachment path');
END;
CREATE TRIGGER validate_attachment_path_update BEFORE UPDATE OF safe_relative_path ON message_attachments
WHEN trim(new.safe_relative_path) = '' OR substr(new.safe_relative_path, 1, 1) IN ('/', '\') OR new.safe_relative_path GLOB '[A-Za-z]:*' OR instr(new.safe_relative_path, '\') > 0 OR instr(('/' || new.safe_relative_path || '/'), '/../') > 0 OR instr(('/' || new.safe_relative_path || '/'), '/./') > 0
BEGIN
  SELECT RAISE(ABORT, 'unsafe attachment path');
END;
