CREATE TABLE workspace_profile_context (
  workspace_id TEXT PRIMARY KEY REFERENCES workspaces(id) ON DELETE CASCADE,
  active_profile_id TEXT NOT NULL REFERENCES local_profiles(id) ON DELETE RESTRICT,
  updated_at INTEGER NOT NULL
);

ALTER TABLE local_profiles ADD COLUMN updated_at INTEGER;
ALTER TABLE local_profiles ADD COLUMN archived_at INTEGER;
ALTER TABLE followups ADD COLUMN assigned_profile_id TEXT REFERENCES local_profiles(id) ON DELETE SET NULL;

UPDATE local_profiles SET updated_at = created_at;
INSERT INTO workspace_profile_context (workspace_id, active_profile_id, updated_at)
SELECT 'local', p.id, (CAST(strftime('%s', 'now') AS INTEGER) * 1000) FROM local_profiles p
WHERE p.workspace_id = 'local' AND p.is_active = 1 AND p.archived_at IS NULL
ORDER BY p.role = 'owner' DESC, p.created_at, p.id LIMIT 1;

CREATE INDEX idx_local_profiles_active ON local_profiles (workspace_id, archived_at, role, display_name COLLATE NOCASE);
CREATE INDEX idx_followups_assigned_profile ON followups (workspace_id, assigned_profile_id, status, due_at);
