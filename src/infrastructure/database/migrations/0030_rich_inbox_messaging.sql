ALTER TABLE messages ADD COLUMN is_starred INTEGER NOT NULL DEFAULT 0 CHECK (is_starred IN (0, 1));
ALTER TABLE messages ADD COLUMN pinned_at INTEGER;
ALTER TABLE messages ADD COLUMN deleted_locally_at INTEGER;

CREATE INDEX idx_messages_pinned ON messages (conversation_id, pinned_at DESC, id DESC) WHERE pinned_at IS NOT NULL AND deleted_locally_at IS NULL;
CREATE INDEX idx_messages_visible_history ON messages (conversation_id, deleted_locally_at, occurred_at DESC, id DESC);
CREATE UNIQUE INDEX idx_message_reactions_actor ON message_reactions (message_id, sender_identifier) WHERE sender_identifier IS NOT NULL;
CREATE INDEX idx_message_reactions_message ON message_reactions (message_id, occurred_at, id);

CREATE TRIGGER messages_rich_state_validate_update BEFORE UPDATE OF is_starred, pinned_at, deleted_locally_at ON messages
WHEN new.is_starred NOT IN (0, 1) OR new.pinned_at < 0 OR new.deleted_locally_at < 0
BEGIN
  SELECT RAISE(ABORT, 'invalid rich message state');
END;
