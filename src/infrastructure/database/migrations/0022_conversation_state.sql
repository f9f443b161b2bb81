CREATE TABLE conversation_state_history (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  conversation_id TEXT NOT NULL REFERENCES conversations(id) ON DELETE CASCADE,
  field TEXT NOT NULL CHECK (field IN ('status', 'priority')),
  from_value TEXT NOT NULL,
  to_value TEXT NOT NULL,
  actor_type TEXT NOT NULL,
  occurred_at INTEGER NOT NULL,
  audit_event_id TEXT NOT NULL UNIQUE REFERENCES audit_events(id) ON DELETE RESTRICT,
  CHECK (from_value <> to_value),
  CHECK (field <> 'status' OR (from_value IN ('open', 'pending', 'waiting_customer', 'follow_up', 'resolved', 'closed') AND to_value IN ('open', 'pending', 'waiting_customer', 'follow_up', 'resolved', 'closed'))),
  CHECK (field <> 'priority' OR (from_value IN ('low', 'normal', 'high', 'urgent') AND to_value IN ('low', 'normal', 'high', 'urgent')))
);

CREATE INDEX idx_conversation_state_history_timeline ON conversation_state_history (conversation_id, occurred_at DESC, id DESC);
CREATE INDEX idx_conversation_state_history_workspace ON conversation_state_history (workspace_id, field, to_value, occurred_at DESC, id DESC);
