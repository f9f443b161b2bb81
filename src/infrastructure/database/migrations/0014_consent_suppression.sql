CREATE TABLE consent_settings (
  workspace_id TEXT PRIMARY KEY REFERENCES workspaces(id) ON DELETE CASCADE,
  unknown_consent_policy TEXT NOT NULL DEFAULT 'exclude' CHECK (unknown_consent_policy IN ('exclude', 'warn', 'block')),
  opt_out_keywords_json TEXT NOT NULL DEFAULT '["stop","unsubscribe","berhenti","henti","停止","退订"]' CHECK (json_valid(opt_out_keywords_json) AND json_type(opt_out_keywords_json) = 'array'),
  updated_at INTEGER NOT NULL
);

CREATE TABLE suppression_reversals (
  id TEXT PRIMARY KEY,
  suppression_id TEXT NOT NULL REFERENCES suppression_entries(id) ON DELETE CASCADE,
  previous_reason TEXT NOT NULL,
  note TEXT NOT NULL,
  actor_type TEXT NOT NULL DEFAULT 'local_user',
  reversed_at INTEGER NOT NULL
);

CREATE TABLE messaging_failure_events (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES messaging_accounts(id) ON DELETE CASCADE,
  contact_id TEXT REFERENCES contacts(id) ON DELETE SET NULL,
  normalized_destination TEXT NOT NULL,
  failure_code TEXT NOT NULL,
  is_hard_failure INTEGER NOT NULL DEFAULT 0 CHECK (is_hard_failure IN (0, 1)),
  source_event_id TEXT,
  occurred_at INTEGER NOT NULL
);

ALTER TABLE consent_records ADD COLUMN provenance_json TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(provenance_json));
ALTER TABLE consent_records ADD COLUMN actor_type TEXT NOT NULL DEFAULT 'local_user';
ALTER TABLE consent_records ADD COLUMN source_event_id TEXT;
ALTER TABLE suppression_entries ADD COLUMN contact_id TEXT REFERENCES contacts(id) ON DELETE SET NULL;
ALTER TABLE suppression_entries ADD COLUMN updated_at INTEGER;

INSERT INTO consent_settings (workspace_id, unknown_consent_policy, updated_at)
SELECT 'local', CASE WHEN json_extract(value_json, '$.unknownConsentPolicy') IN ('exclude', 'warn', 'block')
  THEN json_extract(value_json, '$.unknownConsentPolicy') ELSE 'exclude' END, updated_at
FROM app_settings WHERE workspace_id = 'local' AND key = 'preferences';
UPDATE suppression_entries SET updated_at = created_at;

CREATE INDEX idx_consent_records_contact_time ON consent_records (contact_id, recorded_at DESC, id DESC);
CREATE UNIQUE INDEX idx_consent_records_source_event ON consent_records (source_event_id) WHERE source_event_id IS NOT NULL;
CREATE INDEX idx_suppression_contact ON suppression_entries (contact_id, removed_at, created_at DESC);
CREATE INDEX idx_suppression_reversal_time ON suppression_reversals (suppression_id, reversed_at DESC, id DESC);
CREATE INDEX idx_messaging_failure_destination_time ON messaging_failure_events (account_id, normalized_destination, occurred_at DESC, id DESC);
CREATE UNIQUE INDEX idx_messaging_failure_source_event ON messaging_failure_events (source_event_id) WHERE source_event_id IS NOT NULL;
