CREATE TABLE occasion_rules (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  account_id TEXT NOT NULL REFERENCES messaging_accounts(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  description TEXT,
  occasion_type TEXT NOT NULL CHECK (occasion_type IN ('birthday', 'anniversary', 'custom_date')),
  date_field_key TEXT NOT NULL,
  default_template_id TEXT NOT NULL REFERENCES message_templates(id) ON DELETE RESTRICT,
  match_preferred_language INTEGER NOT NULL DEFAULT 1 CHECK (match_preferred_language IN (0, 1)),
  tag_ids_json TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(tag_ids_json) AND json_type(tag_ids_json) = 'array'),
  excluded_tag_ids_json TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(excluded_tag_ids_json) AND json_type(excluded_tag_ids_json) = 'array'),
  contact_ids_json TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(contact_ids_json) AND json_type(contact_ids_json) = 'array'),
  consent_states_json TEXT NOT NULL DEFAULT '["opted_in"]' CHECK (json_valid(consent_states_json) AND json_type(consent_states_json) = 'array'),
  send_offset_days INTEGER NOT NULL DEFAULT 0 CHECK (send_offset_days BETWEEN -365 AND 365),
  send_time TEXT NOT NULL DEFAULT '09:00',
  time_zone TEXT NOT NULL DEFAULT 'UTC',
  missed_run_policy TEXT NOT NULL DEFAULT 'catch_up' CHECK (missed_run_policy IN ('catch_up', 'skip')),
  catch_up_hours INTEGER NOT NULL DEFAULT 24 CHECK (catch_up_hours BETWEEN 1 AND 168),
  feb29_policy TEXT NOT NULL DEFAULT 'feb_28' CHECK (feb29_policy IN ('feb_28', 'mar_1')),
  starts_on TEXT,
  ends_on TEXT,
  status TEXT NOT NULL DEFAULT 'draft' CHECK (status IN ('draft', 'active', 'paused')),
  next_run_at INTEGER,
  last_run_at INTEGER,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  archived_at INTEGER
);

CREATE TABLE occasion_runs (
  id TEXT PRIMARY KEY,
  rule_id TEXT NOT NULL REFERENCES occasion_rules(id) ON DELETE CASCADE,
  local_run_date TEXT NOT NULL,
  scheduled_at INTEGER NOT NULL,
  started_at INTEGER,
  completed_at INTEGER,
  status TEXT NOT NULL CHECK (status IN ('preparing', 'queued', 'completed', 'failed', 'skipped')),
  due_count INTEGER NOT NULL DEFAULT 0,
  queued_count INTEGER NOT NULL DEFAULT 0,
  skipped_count INTEGER NOT NULL DEFAULT 0,
  error_code TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  UNIQUE (rule_id, local_run_date)
);

CREATE TABLE occasion_run_campaigns (
  id TEXT PRIMARY KEY,
  run_id TEXT NOT NULL REFERENCES occasion_runs(id) ON DELETE CASCADE,
  campaign_id TEXT NOT NULL,
  template_id TEXT REFERENCES message_templates(id) ON DELETE SET NULL,
  language_code TEXT NOT NULL,
  recipient_count INTEGER NOT NULL DEFAULT 0,
  draft_json TEXT NOT NULL CHECK (json_valid(draft_json)),
  status TEXT NOT NULL DEFAULT 'preparing' CHECK (status IN ('preparing', 'queued', 'failed')),
  error_code TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  UNIQUE (campaign_id),
  UNIQUE (run_id, language_code)
);

CREATE TABLE occasion_skips (
  id TEXT PRIMARY KEY,
  rule_id TEXT NOT NULL REFERENCES occasion_rules(id) ON DELETE CASCADE,
  contact_id TEXT NOT NULL REFERENCES contacts(id) ON DELETE CASCADE,
  occurrence_key TEXT NOT NULL,
  reason TEXT NOT NULL DEFAULT 'manual',
  created_at INTEGER NOT NULL,
  UNIQUE (rule_id, contact_id, occurrence_key)
);

CREATE INDEX idx_contacts_birthday_active ON contacts (workspace_id, birthday, id) WHERE archived_at IS NULL AND deleted_at IS NULL AND birthday IS NOT NULL;
CREATE INDEX idx_occasion_rules_account_browse ON occasion_rules (account_id, archived_at, updated_at DESC, id);
CREATE INDEX idx_occasion_rules_due ON occasion_rules (status, next_run_at, id) WHERE archived_at IS NULL AND status = 'active';
CREATE INDEX idx_occasion_runs_rule_history ON occasion_runs (rule_id, scheduled_at DESC, id);
CREATE INDEX idx_occasion_run_campaigns_run ON occasion_run_campaigns (run_id, status, id);
CREATE INDEX idx_occasion_skips_lookup ON occasion_skips (rule_id, occurrence_key, contact_id);

CREATE TRIGGER occasion_rules_validate_insert BEFORE INSERT ON occasion_rules
WHEN trim(new.name) = '' OR length(new.name) > 120 OR length(new.description) > 500 OR trim(new.date_field_key) = '' OR length(new.date_field_key) > 120 OR new.send_time NOT GLOB '[0-2][0-9]:[0-5][0-9]' OR CAST(substr(new.send_time, 1, 2) AS INTEGER) > 23 OR trim(new.time_zone) = '' OR length(new.time_zone) > 64 OR (new.starts_on IS NOT NULL AND new.starts_on NOT GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]') OR (new.ends_on IS NOT NULL AND new.ends_on NOT GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]')
BEGIN
  SELECT RAISE(ABORT, 'invalid occasion rule');
END;
CREATE TRIGGER occasion_rules_validate_update BEFORE UPDATE ON occasion_rules
WHEN trim(new.name) = '' OR length(new.name) > 120 OR length(new.description) > 500 OR trim(new.date_field_key) = '' OR length(new.date_field_key) > 120 OR new.send_time NOT GLOB '[0-2][0-9]:[0-5][0-9]' OR CAST(substr(new.send_time, 1, 2) AS INTEGER) > 23 OR trim(new.time_zone) = '' OR length(new.time_zone) > 64 OR (new.starts_on IS NOT NULL AND new.starts_on NOT GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]') OR (new.ends_on IS NOT NULL AND new.ends_on NOT GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]')
BEGIN
  SELECT RAISE(ABORT, 'invalid occasion rule');
END;
