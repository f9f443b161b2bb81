CREATE TABLE workspace_account_context (
  workspace_id TEXT PRIMARY KEY REFERENCES workspaces(id) ON DELETE CASCADE,
  active_account_id TEXT REFERENCES messaging_accounts(id) ON DELETE SET NULL,
  inbox_scope TEXT NOT NULL DEFAULT 'active' CHECK (inbox_scope IN ('active', 'all')),
  updated_at INTEGER NOT NULL
);

ALTER TABLE autoreply_rules ADD COLUMN account_id TEXT REFERENCES messaging_accounts(id) ON DELETE SET NULL;
ALTER TABLE automation_workflows ADD COLUMN account_id TEXT REFERENCES messaging_accounts(id) ON DELETE SET NULL;

INSERT INTO workspace_account_context (workspace_id, active_account_id, inbox_scope, updated_at)
SELECT w.id,
  (SELECT a.id FROM messaging_accounts a WHERE a.archived_at IS NULL ORDER BY a.created_at, a.id LIMIT 1),
  CASE WHEN EXISTS (SELECT 1 FROM messaging_accounts a WHERE a.archived_at IS NULL) THEN 'active' ELSE 'all' END,
  (CAST(strftime('%s', 'now') AS INTEGER) * 1000)
FROM workspaces w WHERE w.id = 'local';

CREATE INDEX idx_autoreply_rules_account ON autoreply_rules (workspace_id, account_id, archived_at, priority);
CREATE INDEX idx_automation_workflows_account ON automation_workflows (workspace_id, account_id, archived_at, updated_at DESC);
