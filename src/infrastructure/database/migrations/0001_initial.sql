PRAGMA foreign_keys = ON;
CREATE TABLE IF NOT EXISTS schema_migrations (
  version INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  applied_at INTEGER NOT NULL
);

CREATE TABLE workspaces (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);

CREATE TABLE app_settings (
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  key TEXT NOT NULL,
  value_json TEXT NOT NULL CHECK (json_valid(value_json)),
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (workspace_id, key)
);

CREATE TABLE local_profiles (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  display_name TEXT NOT NULL,
  role TEXT NOT NULL CHECK (role IN ('owner', 'sales', 'support', 'marketing')),
  is_active INTEGER NOT NULL DEFAULT 1,
  created_at INTEGER NOT NULL
);

CREATE TABLE jobs (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  job_type TEXT NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('pending', 'running', 'paused', 'completed', 'failed', 'cancelled')),
  priority INTEGER NOT NULL DEFAULT 0,
  payload_json TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(payload_json)),
  progress_current INTEGER NOT NULL DEFAULT 0,
  progress_total INTEGER NOT NULL DEFAULT 0,
  scheduled_at INTEGER,
  started_at INTEGER,
  completed_at INTEGER,
  attempt_count INTEGER NOT NULL DEFAULT 0,
  max_attempts INTEGER NOT NULL DEFAULT 3,
  lease_until INTEGER,
  last_error_code TEXT,
  last_error_detail_safe TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);

CREATE TABLE job_attempts (
  id TEXT PRIMARY KEY,
  job_id TEXT NOT NULL REFERENCES jobs(id) ON DELETE CASCADE,
  attempt_number INTEGER NOT NULL,
  started_at INTEGER NOT NULL,
  completed_at INTEGER,
  outcome TEXT,
  error_code TEXT
);

CREATE TABLE audit_events (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  event_type TEXT NOT NULL,
  entity_type TEXT NOT NULL,
  entity_id TEXT NOT NULL,
  actor_type TEXT NOT NULL,
  actor_id TEXT,
  occurred_at INTEGER NOT NULL,
  summary_json_redacted TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(summary_json_redacted))
);

CREATE TABLE messaging_accounts (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  display_name TEXT NOT NULL,
  transport_type TEXT NOT NULL,
  identity_display TEXT,
  avatar_ref TEXT,
  connection_state TEXT NOT NULL CHECK (connection_state IN ('not_configured', 'connecting', 'awaiting_authentication', 'connected', 'disconnected', 'reconnecting', 'expired', 'error')),
  last_connected_at INTEGER,
  last_error_code TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  archived_at INTEGER
);

CREATE TABLE account_capabilities (
  account_id TEXT PRIMARY KEY REFERENCES messaging_accounts(id) ON DELETE CASCADE,
  supports_text INTEGER NOT NULL DEFAULT 0,
  supports_images INTEGER NOT NULL DEFAULT 0,
  supports_video INTEGER NOT NULL DEFAULT 0,
  supports_documents INTEGER NOT NULL DEFAULT 0,
  supports_voice INTEGER NOT NULL DEFAULT 0,
  supports_reactions INTEGER NOT NULL DEFAULT 0,
  supports_groups INTEGER NOT NULL DEFAULT 0,
  supports_background_receive INTEGER NOT NULL DEFAULT 0,
  snapshot_json TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(snapshot_json)),
  updated_at INTEGER NOT NULL
);

CREATE TABLE account_connection_events (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES messaging_accounts(id) ON DELETE CASCADE,
  state TEXT NOT NULL,
  error_code TEXT,
  occurred_at INTEGER NOT NULL
);

CREATE TABLE contacts (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  first_name TEXT NOT NULL DEFAULT '',
  last_name TEXT NOT NULL DEFAULT '',
  display_name TEXT NOT NULL,
  company TEXT,
  job_title TEXT,
  email TEXT,
  country_code TEXT,
  preferred_language TEXT,
  address_json TEXT CHECK (address_json IS NULL OR json_valid(address_json)),
  birthday TEXT,
  source_id TEXT REFERENCES lead_sources(id) ON DELETE SET NULL,
  customer_type TEXT,
  assigned_profile_id TEXT REFERENCES local_profiles(id) ON DELETE SET NULL,
  last_contacted_at INTEGER,
  last_inbound_at INTEGER,
  next_followup_at INTEGER,
  lifetime_value_minor INTEGER NOT NULL DEFAULT 0,
  currency_code TEXT NOT NULL DEFAULT 'MYR',
  consent_state TEXT NOT NULL DEFAULT 'unknown' CHECK (consent_state IN ('unknown', 'opted_in', 'opted_out')),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  archived_at INTEGER,
  deleted_at INTEGER
);

CREATE TABLE contact_identifiers (
  id TEXT PRIMARY KEY,
  contact_id TEXT NOT NULL REFERENCES contacts(id) ON DELETE CASCADE,
  account_id TEXT REFERENCES messaging_accounts(id) ON DELETE SET NULL,
  identifier_type TEXT NOT NULL,
  raw_value TEXT NOT NULL,
  normalized_value TEXT NOT NULL,
  country_code TEXT,
  is_primary INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  UNIQUE (account_id, identifier_type, normalized_value)
);

CREATE TABLE contact_custom_field_definitions (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  field_key TEXT NOT NULL,
  label TEXT NOT NULL,
  field_type TEXT NOT NULL,
  options_json TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(options_json)),
  validation_json TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(validation_json)),
  sort_order INTEGER NOT NULL DEFAULT 0,
  is_active INTEGER NOT NULL DEFAULT 1,
  UNIQUE (workspace_id, field_key)
);

CREATE TABLE contact_custom_field_values (
  contact_id TEXT NOT NULL REFERENCES contacts(id) ON DELETE CASCADE,
  field_definition_id TEXT NOT NULL REFERENCES contact_custom_field_definitions(id) ON DELETE CASCADE,
  value_json TEXT NOT NULL CHECK (json_valid(value_json)),
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (contact_id, field_definition_id)
);

CREATE TABLE tags (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  color TEXT NOT NULL DEFAULT '#16a34a',
  category TEXT,
  created_at INTEGER NOT NULL,
  UNIQUE (workspace_id, name)
);

CREATE TABLE contact_tags (
  contact_id TEXT NOT NULL REFERENCES contacts(id) ON DELETE CASCADE,
  tag_id TEXT NOT NULL REFERENCES tags(id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL,
  PRIMARY KEY (contact_id, tag_id)
);

CREATE TABLE customer_lists (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  description TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  archived_at INTEGER
);

CREATE TABLE customer_list_members (
  list_id TEXT NOT NULL REFERENCES customer_lists(id) ON DELETE CASCADE,
  contact_id TEXT NOT NULL REFERENCES contacts(id) ON DELETE CASCADE,
  added_at INTEGER NOT NULL,
  PRIMARY KEY (list_id, contact_id)
);

CREATE TABLE lead_sources (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  is_builtin INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  UNIQUE (workspace_id, name)
);

CREATE TABLE notes (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  entity_type TEXT NOT NULL,
  entity_id TEXT NOT NULL,
  note_type TEXT NOT NULL,
  body TEXT NOT NULL,
  is_pinned INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  deleted_at INTEGER
);

CREATE TABLE import_sessions (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  source_type TEXT NOT NULL,
  status TEXT NOT NULL,
  mapping_json TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(mapping_json)),
  total_rows INTEGER NOT NULL DEFAULT 0,
  processed_rows INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  completed_at INTEGER
);

CREATE TABLE import_rows (
  id TEXT PRIMARY KEY,
  import_session_id TEXT NOT NULL REFERENCES import_sessions(id) ON DELETE CASCADE,
  row_number INTEGER NOT NULL,
  raw_json TEXT NOT NULL CHECK (json_valid(raw_json)),
  normalized_json TEXT CHECK (normalized_json IS NULL OR json_valid(normalized_json)),
  status TEXT NOT NULL,
  error_code TEXT,
  UNIQUE (import_session_id, row_number)
);

CREATE TABLE consent_records (
  id TEXT PRIMARY KEY,
  contact_id TEXT REFERENCES contacts(id) ON DELETE SET NULL,
  account_id TEXT NOT NULL REFERENCES messaging_accounts(id) ON DELETE CASCADE,
  normalized_destination TEXT NOT NULL,
  state TEXT NOT NULL CHECK (state IN ('unknown', 'opted_in', 'opted_out')),
  source TEXT NOT NULL,
  recorded_at INTEGER NOT NULL,
  notes TEXT,
  created_by_profile TEXT REFERENCES local_profiles(id) ON DELETE SET NULL
);

CREATE TABLE suppression_entries (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES messaging_accounts(id) ON DELETE CASCADE,
  normalized_destination TEXT NOT NULL,
  reason TEXT NOT NULL,
  source TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  removed_at INTEGER,
  UNIQUE (account_id, normalized_destination)
);

CREATE TABLE message_templates (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  category TEXT NOT NULL,
  body TEXT NOT NULL,
  missing_value_behavior TEXT NOT NULL DEFAULT 'block',
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  archived_at INTEGER
);

CREATE TABLE quick_replies (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  shortcut TEXT NOT NULL,
  category TEXT,
  body TEXT NOT NULL,
  variables_json TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(variables_json)),
  attachment_ref TEXT,
  is_active INTEGER NOT NULL DEFAULT 1,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  UNIQUE (workspace_id, shortcut)
);

CREATE TABLE campaigns (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  account_id TEXT NOT NULL REFERENCES messaging_accounts(id) ON DELETE RESTRICT,
  name TEXT NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('draft', 'scheduled', 'running', 'paused', 'completed', 'cancelled', 'failed')),
  message_body TEXT NOT NULL DEFAULT '',
  unknown_consent_policy TEXT NOT NULL DEFAULT 'exclude' CHECK (unknown_consent_policy IN ('exclude', 'warn', 'block')),
  scheduled_at INTEGER,
  started_at INTEGER,
  completed_at INTEGER,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  archived_at INTEGER
);

CREATE TABLE campaign_variants (
  id TEXT PRIMARY KEY,
  campaign_id TEXT NOT NULL REFERENCES campaigns(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  body TEXT NOT NULL,
  allocation INTEGER NOT NULL DEFAULT 100,
  created_at INTEGER NOT NULL
);

CREATE TABLE campaign_recipient_sources (
  id TEXT PRIMARY KEY,
  campaign_id TEXT NOT NULL REFERENCES campaigns(id) ON DELETE CASCADE,
  source_type TEXT NOT NULL,
  source_definition_json TEXT NOT NULL CHECK (json_valid(source_definition_json)),
  created_at INTEGER NOT NULL
);

CREATE TABLE campaign_recipients (
  id TEXT PRIMARY KEY,
  campaign_id TEXT NOT NULL REFERENCES campaigns(id) ON DELETE CASCADE,
  contact_id TEXT REFERENCES contacts(id) ON DELETE SET NULL,
  destination_normalized TEXT NOT NULL,
  resolved_variables_json TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(resolved_variables_json)),
  variant_id TEXT REFERENCES campaign_variants(id) ON DELETE SET NULL,
  consent_snapshot TEXT NOT NULL,
  status TEXT NOT NULL,
  next_attempt_at INTEGER,
  attempt_count INTEGER NOT NULL DEFAULT 0,
  last_error_code TEXT,
  sent_at INTEGER,
  replied_at INTEGER,
  UNIQUE (campaign_id, destination_normalized)
);

CREATE TABLE campaign_attempts (
  id TEXT PRIMARY KEY,
  recipient_id TEXT NOT NULL REFERENCES campaign_recipients(id) ON DELETE CASCADE,
  idempotency_key TEXT NOT NULL UNIQUE,
  attempt_number INTEGER NOT NULL,
  outcome TEXT NOT NULL,
  error_code TEXT,
  attempted_at INTEGER NOT NULL
);

CREATE TABLE campaign_events (
  id TEXT PRIMARY KEY,
  campaign_id TEXT NOT NULL REFERENCES campaigns(id) ON DELETE CASCADE,
  event_type TEXT NOT NULL,
  summary_json TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(summary_json)),
  occurred_at INTEGER NOT NULL
);

CREATE TABLE export_jobs (
  id TEXT PRIMARY KEY,
  job_id TEXT NOT NULL UNIQUE REFERENCES jobs(id) ON DELETE CASCADE,
  export_type TEXT NOT NULL,
  safe_relative_path TEXT,
  fields_json TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(fields_json)),
  created_at INTEGER NOT NULL
);

CREATE TABLE backup_records (
  id TEXT PRIMARY KEY,
  job_id TEXT REFERENCES jobs(id) ON DELETE SET NULL,
  format_version INTEGER NOT NULL,
  schema_version INTEGER NOT NULL,
  safe_relative_path TEXT NOT NULL,
  sha256 TEXT NOT NULL,
  byte_size INTEGER NOT NULL,
  status TEXT NOT NULL,
  created_at INTEGER NOT NULL
);

CREATE TABLE conversations (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  account_id TEXT NOT NULL REFERENCES messaging_accounts(id) ON DELETE CASCADE,
  contact_id TEXT REFERENCES contacts(id) ON DELETE SET NULL,
  external_id TEXT,
  status TEXT NOT NULL DEFAULT 'open' CHECK (status IN ('open', 'pending', 'waiting_customer', 'follow_up', 'resolved', 'closed')),
  priority TEXT NOT NULL DEFAULT 'normal' CHECK (priority IN ('low', 'normal', 'high', 'urgent')),
  unread_count INTEGER NOT NULL DEFAULT 0,
  is_starred INTEGER NOT NULL DEFAULT 0,
  latest_message_at INTEGER,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  archived_at INTEGER,
  UNIQUE (account_id, external_id)
);

CREATE TABLE messages (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES messaging_accounts(id) ON DELETE CASCADE,
  conversation_id TEXT NOT NULL REFERENCES conversations(id) ON DELETE CASCADE,
  external_message_id TEXT,
  direction TEXT NOT NULL CHECK (direction IN ('inbound', 'outbound', 'system')),
  message_type TEXT NOT NULL,
  body TEXT,
  occurred_at INTEGER NOT NULL,
  received_at INTEGER,
  status TEXT NOT NULL,
  reply_to_message_id TEXT REFERENCES messages(id) ON DELETE SET NULL,
  sender_identifier TEXT,
  metadata_json TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(metadata_json)),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  UNIQUE (account_id, external_message_id)
);

CREATE TABLE message_attachments (
  id TEXT PRIMARY KEY,
  message_id TEXT NOT NULL REFERENCES messages(id) ON DELETE CASCADE,
  original_filename TEXT NOT NULL,
  safe_relative_path TEXT NOT NULL,
  mime_type TEXT NOT NULL,
  byte_size INTEGER NOT NULL CHECK (byte_size >= 0),
  sha256 TEXT,
  created_at INTEGER NOT NULL
);

CREATE TABLE message_reactions (
  id TEXT PRIMARY KEY,
  message_id TEXT NOT NULL REFERENCES messages(id) ON DELETE CASCADE,
  sender_identifier TEXT,
  reaction TEXT NOT NULL,
  occurred_at INTEGER NOT NULL
);

CREATE TABLE followups (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  contact_id TEXT NOT NULL REFERENCES contacts(id) ON DELETE CASCADE,
  conversation_id TEXT REFERENCES conversations(id) ON DELETE SET NULL,
  due_at INTEGER NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('pending', 'completed', 'cancelled')),
  note TEXT,
  created_at INTEGER NOT NULL,
  completed_at INTEGER
);

CREATE TABLE tasks (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  title TEXT NOT NULL,
  contact_id TEXT REFERENCES contacts(id) ON DELETE SET NULL,
  deal_id TEXT,
  due_at INTEGER,
  priority TEXT NOT NULL DEFAULT 'normal',
  status TEXT NOT NULL DEFAULT 'open',
  note TEXT,
  assigned_profile_id TEXT REFERENCES local_profiles(id) ON DELETE SET NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);

CREATE TABLE pipelines (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  is_default INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  archived_at INTEGER
);

CREATE TABLE pipeline_stages (
  id TEXT PRIMARY KEY,
  pipeline_id TEXT NOT NULL REFERENCES pipelines(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  color TEXT NOT NULL,
  sort_order INTEGER NOT NULL,
  probability INTEGER NOT NULL DEFAULT 0 CHECK (probability BETWEEN 0 AND 100),
  UNIQUE (pipeline_id, sort_order)
);

CREATE TABLE deals (
  id TEXT PRIMARY KEY,
  pipeline_id TEXT NOT NULL REFERENCES pipelines(id) ON DELETE RESTRICT,
  stage_id TEXT NOT NULL REFERENCES pipeline_stages(id) ON DELETE RESTRICT,
  contact_id TEXT NOT NULL REFERENCES contacts(id) ON DELETE RESTRICT,
  title TEXT NOT NULL,
  value_minor INTEGER NOT NULL DEFAULT 0,
  currency_code TEXT NOT NULL DEFAULT 'MYR',
  probability INTEGER NOT NULL DEFAULT 0,
  expected_close_date TEXT,
  product_reference TEXT,
  assigned_profile_id TEXT REFERENCES local_profiles(id) ON DELETE SET NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  archived_at INTEGER
);

CREATE TABLE deal_stage_history (
  id TEXT PRIMARY KEY,
  deal_id TEXT NOT NULL REFERENCES deals(id) ON DELETE CASCADE,
  from_stage_id TEXT REFERENCES pipeline_stages(id) ON DELETE SET NULL,
  to_stage_id TEXT NOT NULL REFERENCES pipeline_stages(id) ON DELETE RESTRICT,
  changed_at INTEGER NOT NULL,
  actor_profile_id TEXT REFERENCES local_profiles(id) ON DELETE SET NULL
);

CREATE TABLE segments (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  rule_set_json TEXT NOT NULL CHECK (json_valid(rule_set_json)),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  archived_at INTEGER
);

CREATE TABLE autoreply_rules (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  priority INTEGER NOT NULL,
  trigger_type TEXT NOT NULL,
  trigger_json TEXT NOT NULL CHECK (json_valid(trigger_json)),
  actions_json TEXT NOT NULL CHECK (json_valid(actions_json)),
  max_executions INTEGER NOT NULL DEFAULT 1,
  window_seconds INTEGER NOT NULL DEFAULT 86400,
  is_enabled INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);

CREATE TABLE automation_workflows (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  active_version INTEGER,
  is_enabled INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);

CREATE TABLE automation_versions (
  workflow_id TEXT NOT NULL REFERENCES automation_workflows(id) ON DELETE CASCADE,
  version INTEGER NOT NULL,
  graph_json TEXT NOT NULL CHECK (json_valid(graph_json)),
  validation_json TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(validation_json)),
  created_at INTEGER NOT NULL,
  PRIMARY KEY (workflow_id, version)
);

CREATE TABLE automation_executions (
  id TEXT PRIMARY KEY,
  workflow_id TEXT NOT NULL REFERENCES automation_workflows(id) ON DELETE CASCADE,
  version INTEGER NOT NULL,
  idempotency_key TEXT NOT NULL UNIQUE,
  status TEXT NOT NULL,
  current_step INTEGER NOT NULL DEFAULT 0,
  context_json TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(context_json)),
  started_at INTEGER NOT NULL,
  completed_at INTEGER,
  last_error_code TEXT
);

CREATE INDEX idx_jobs_queue ON jobs (status, scheduled_at, priority DESC);
CREATE UNIQUE INDEX idx_job_attempts_number ON job_attempts (job_id, attempt_number);
CREATE INDEX idx_audit_timeline ON audit_events (workspace_id, occurred_at DESC);
CREATE INDEX idx_contacts_assigned_profile ON contacts (workspace_id, assigned_profile_id, archived_at, deleted_at, updated_at DESC);
CREATE INDEX idx_contacts_country ON contacts (workspace_id, country_code, id);
CREATE INDEX idx_contacts_updated ON contacts (workspace_id, updated_at DESC);
CREATE INDEX idx_contact_identifiers_lookup ON contact_identifiers (account_id, normalized_value);
CREATE INDEX idx_contact_identifiers_normalized_contact ON contact_identifiers (normalized_value, contact_id);
CREATE INDEX idx_contact_tags_lookup ON contact_tags (tag_id, contact_id);
CREATE INDEX idx_import_rows_review ON import_rows (import_session_id, status, row_number);
CREATE INDEX idx_consent_records_destination_time ON consent_records (account_id, normalized_destination, recorded_at DESC, id DESC);
CREATE INDEX idx_suppression_active_reason ON suppression_entries (account_id, removed_at, reason, created_at DESC);
CREATE INDEX idx_suppression_lookup ON suppression_entries (account_id, normalized_destination, removed_at);
CREATE INDEX idx_message_templates_browse ON message_templates (workspace_id, archived_at, category COLLATE NOCASE, updated_at DESC, id DESC);
CREATE INDEX idx_campaigns_account_queue ON campaigns (account_id, status, updated_at DESC) WHERE archived_at IS NULL;
CREATE INDEX idx_campaigns_reports ON campaigns (workspace_id, status, updated_at DESC, id) WHERE archived_at IS NULL;
CREATE INDEX idx_campaigns_workspace_updated_v2 ON campaigns (workspace_id, archived_at, updated_at DESC, id);
CREATE INDEX idx_campaign_recipients_contact ON campaign_recipients (contact_id);
CREATE INDEX idx_campaign_recipients_queue ON campaign_recipients (campaign_id, status, next_attempt_at);
CREATE INDEX idx_export_jobs_created ON export_jobs (created_at DESC, id);
CREATE INDEX idx_backup_records_created ON backup_records (created_at DESC, id);
CREATE INDEX idx_conversations_contact_latest ON conversations (contact_id, latest_message_at DESC, id DESC);
CREATE INDEX idx_conversations_latest ON conversations (account_id, latest_message_at DESC);
CREATE INDEX idx_conversations_status ON conversations (workspace_id, status, latest_message_at DESC);
CREATE INDEX idx_messages_history ON messages (conversation_id, occurred_at DESC, id);
CREATE INDEX idx_followups_conversation_pending ON followups (conversation_id, status, due_at, id);
CREATE INDEX idx_followups_due ON followups (workspace_id, status, due_at);
CREATE INDEX idx_tasks_assigned_profile ON tasks (workspace_id, assigned_profile_id, status, due_at);
CREATE INDEX idx_tasks_due ON tasks (workspace_id, status, due_at);
CREATE UNIQUE INDEX idx_pipelines_active_name ON pipelines (workspace_id, name COLLATE NOCASE) WHERE archived_at IS NULL;
CREATE INDEX idx_deals_assigned_profile ON deals (assigned_profile_id, archived_at, updated_at DESC);
CREATE INDEX idx_deals_stage ON deals (pipeline_id, stage_id, updated_at DESC);
CREATE INDEX idx_automation_versions_history ON automation_versions (workflow_id, version DESC);
CREATE INDEX idx_automation_executions_history ON automation_executions (workflow_id, started_at DESC, id);
