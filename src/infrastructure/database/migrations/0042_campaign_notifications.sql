CREATE TABLE app_notifications (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  account_id TEXT NOT NULL REFERENCES messaging_accounts(id) ON DELETE CASCADE,
  campaign_id TEXT NOT NULL REFERENCES campaigns(id) ON DELETE CASCADE,
  event_type TEXT NOT NULL CHECK (event_type IN ('campaign_scheduled_reminder', 'campaign_started', 'campaign_completed', 'campaign_failed')),
  campaign_run_number INTEGER NOT NULL CHECK (campaign_run_number > 0),
  campaign_name TEXT NOT NULL,
  successful_count INTEGER NOT NULL DEFAULT 0 CHECK (successful_count >= 0),
  failed_count INTEGER NOT NULL DEFAULT 0 CHECK (failed_count >= 0),
  occurred_at INTEGER NOT NULL,
  read_at INTEGER,
  dismissed_at INTEGER,
  UNIQUE (campaign_id, campaign_run_number, event_type)
);

CREATE INDEX idx_app_notifications_browse ON app_notifications (workspace_id, dismissed_at, occurred_at DESC, id);
CREATE INDEX idx_app_notifications_unread ON app_notifications (workspace_id, occurred_at DESC, id) WHERE read_at IS NULL AND dismissed_at IS NULL;
