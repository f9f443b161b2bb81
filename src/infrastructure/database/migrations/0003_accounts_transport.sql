ALTER TABLE account_capabilities ADD COLUMN supports_read_actions INTEGER NOT NULL DEFAULT 0;
ALTER TABLE account_capabilities ADD COLUMN supports_profile_lookup INTEGER NOT NULL DEFAULT 0;

CREATE INDEX idx_messaging_accounts_workspace_state ON messaging_accounts (workspace_id, connection_state, updated_at DESC) WHERE archived_at IS NULL;
CREATE INDEX idx_account_connection_events_account_time ON account_connection_events (account_id, occurred_at DESC);
