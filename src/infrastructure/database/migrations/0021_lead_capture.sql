CREATE TABLE lead_capture_settings (
  workspace_id TEXT PRIMARY KEY REFERENCES workspaces(id) ON DELETE CASCADE,
  auto_create_unknown INTEGER NOT NULL DEFAULT 1 CHECK (auto_create_unknown IN (0, 1)),
  default_display_name TEXT NOT NULL DEFAULT 'New Lead',
  default_source_id TEXT NOT NULL REFERENCES lead_sources(id) ON DELETE NO ACTION,
  updated_at INTEGER NOT NULL
);

CREATE TABLE inbound_lead_events (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  account_id TEXT NOT NULL REFERENCES messaging_accounts(id) ON DELETE CASCADE,
  source_event_id TEXT NOT NULL,
  external_conversation_id TEXT NOT NULL,
  normalized_sender TEXT NOT NULL,
  contact_id TEXT NOT NULL REFERENCES contacts(id) ON DELETE RESTRICT,
  conversation_id TEXT NOT NULL REFERENCES conversations(id) ON DELETE RESTRICT,
  source_id TEXT NOT NULL REFERENCES lead_sources(id) ON DELETE RESTRICT,
  created_contact INTEGER NOT NULL CHECK (created_contact IN (0, 1)),
  occurred_at INTEGER NOT NULL,
  processed_at INTEGER NOT NULL,
  UNIQUE (account_id, source_event_id)
);

ALTER TABLE lead_sources ADD COLUMN source_key TEXT;
ALTER TABLE lead_sources ADD COLUMN updated_at INTEGER NOT NULL DEFAULT 0;
ALTER TABLE lead_sources ADD COLUMN archived_at INTEGER;

CREATE INDEX idx_lead_sources_active ON lead_sources (workspace_id, archived_at, is_builtin DESC, name COLLATE NOCASE, id);
CREATE UNIQUE INDEX idx_lead_sources_builtin_key ON lead_sources (workspace_id, source_key) WHERE source_key IS NOT NULL;
CREATE INDEX idx_inbound_lead_events_contact ON inbound_lead_events (contact_id, occurred_at DESC, id);
CREATE INDEX idx_inbound_lead_events_conversation ON inbound_lead_events (conversation_id, occurred_at DESC, id);
