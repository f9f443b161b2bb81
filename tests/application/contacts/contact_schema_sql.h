// The contact tables as the schema leaves them, for tests and the benchmark of the contacts module
// until the migrations land; swap it for open_database(":memory:") then.
// The history tables at the end (merge history, deals, inbound lead events, campaign recipients)
// are cut down to the columns and rules that decide whether a contact can be deleted.
#pragma once

namespace lumapost::testing {

inline constexpr const char* kContactSchemaSql = R"sql(
PRAGMA foreign_keys = ON;
CREATE TABLE workspaces (id TEXT PRIMARY KEY, name TEXT NOT NULL, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL);
INSERT INTO workspaces VALUES ('local', 'My workspace', 0, 0);
CREATE TABLE lead_sources (
  id TEXT PRIMARY KEY, workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  name TEXT NOT NULL, is_builtin INTEGER NOT NULL DEFAULT 0, created_at INTEGER NOT NULL,
  source_key TEXT, updated_at INTEGER NOT NULL DEFAULT 0, archived_at INTEGER,
  UNIQUE (workspace_id, name));
CREATE INDEX idx_lead_sources_active ON lead_sources(workspace_id, archived_at, is_builtin DESC, name COLLATE NOCASE, id);
CREATE UNIQUE INDEX idx_lead_sources_builtin_key ON lead_sources(workspace_id, source_key) WHERE source_key IS NOT NULL;
INSERT INTO lead_sources (id, workspace_id, name, is_builtin, created_at, source_key) VALUES
  ('source-manual', 'local', 'Manual entry', 1, 0, 'manual'), ('source-import', 'local', 'Contact import', 1, 0, 'import');
CREATE TABLE contacts (
  id TEXT PRIMARY KEY, workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  first_name TEXT NOT NULL DEFAULT '', last_name TEXT NOT NULL DEFAULT '', display_name TEXT NOT NULL,
  company TEXT, job_title TEXT, email TEXT, country_code TEXT, preferred_language TEXT,
  address_json TEXT CHECK (address_json IS NULL OR json_valid(address_json)), birthday TEXT,
  source_id TEXT REFERENCES lead_sources(id) ON DELETE SET NULL, customer_type TEXT,
  assigned_profile_id TEXT, last_contacted_at INTEGER, last_inbound_at INTEGER, next_followup_at INTEGER,
  lifetime_value_minor INTEGER NOT NULL DEFAULT 0, currency_code TEXT NOT NULL DEFAULT 'MYR',
  consent_state TEXT NOT NULL DEFAULT 'unknown' CHECK (consent_state IN ('unknown', 'opted_in', 'opted_out')),
  created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL, archived_at INTEGER, deleted_at INTEGER,
  merged_into_contact_id TEXT REFERENCES contacts(id) ON DELETE SET NULL,
  display_name_custom INTEGER NOT NULL DEFAULT 0, address TEXT, postal_code TEXT, country_name TEXT,
  country_iso_code TEXT, language_code TEXT, tax_number TEXT, contact_notes TEXT,
  is_incomplete INTEGER NOT NULL DEFAULT 0 CHECK (is_incomplete IN (0, 1)),
  portable_telegram_username TEXT, portable_telegram_user_id TEXT,
  portable_payment_terms_days INTEGER CHECK (portable_payment_terms_days IS NULL OR portable_payment_terms_days BETWEEN 0 AND 3650));
CREATE INDEX idx_contacts_analytics_created ON contacts(workspace_id, deleted_at, archived_at, created_at, id);
CREATE INDEX idx_contacts_assigned_profile ON contacts(workspace_id, assigned_profile_id, archived_at, deleted_at, updated_at DESC);
CREATE INDEX idx_contacts_birthday_active ON contacts(workspace_id, birthday, id) WHERE archived_at IS NULL AND deleted_at IS NULL AND birthday IS NOT NULL;
CREATE INDEX idx_contacts_country ON contacts(workspace_id, country_code, id);
CREATE INDEX idx_contacts_country_iso ON contacts(workspace_id, country_iso_code, id);
CREATE INDEX idx_contacts_duplicate_email ON contacts(workspace_id, lower(trim(email)), deleted_at, merged_into_contact_id, id) WHERE email IS NOT NULL AND trim(email) <> '';
CREATE INDEX idx_contacts_email_normalized ON contacts(workspace_id, lower(trim(email)), deleted_at);
CREATE INDEX idx_contacts_merged_into ON contacts(merged_into_contact_id, id);
CREATE INDEX idx_contacts_updated ON contacts(workspace_id, updated_at DESC);
CREATE INDEX idx_contacts_workspace_consent_updated ON contacts(workspace_id, consent_state, updated_at DESC, id);
CREATE INDEX idx_contacts_workspace_lifecycle_updated ON contacts(workspace_id, deleted_at, archived_at, updated_at DESC, id);
CREATE INDEX idx_contacts_workspace_name ON contacts(workspace_id, display_name COLLATE NOCASE, id);
CREATE TABLE contact_identifiers (
  id TEXT PRIMARY KEY, contact_id TEXT NOT NULL REFERENCES contacts(id) ON DELETE CASCADE,
  account_id TEXT, identifier_type TEXT NOT NULL, raw_value TEXT NOT NULL, normalized_value TEXT NOT NULL,
  country_code TEXT, is_primary INTEGER NOT NULL DEFAULT 0, created_at INTEGER NOT NULL,
  UNIQUE (account_id, identifier_type, normalized_value));
CREATE INDEX idx_contact_identifiers_lookup ON contact_identifiers(account_id, normalized_value);
CREATE INDEX idx_contact_identifiers_normalized_contact ON contact_identifiers(normalized_value, contact_id);
CREATE TABLE contact_custom_field_definitions (
  id TEXT PRIMARY KEY, workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  field_key TEXT NOT NULL, label TEXT NOT NULL, field_type TEXT NOT NULL,
  options_json TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(options_json)),
  validation_json TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(validation_json)),
  sort_order INTEGER NOT NULL DEFAULT 0, is_active INTEGER NOT NULL DEFAULT 1,
  UNIQUE (workspace_id, field_key));
CREATE INDEX idx_custom_field_definitions_active_order ON contact_custom_field_definitions(workspace_id, is_active, sort_order, id);
CREATE TRIGGER validate_custom_field_type_insert BEFORE INSERT ON contact_custom_field_definitions
WHEN NEW.field_type NOT IN ('text', 'number', 'boolean', 'date', 'single_select', 'multi_select')
BEGIN SELECT RAISE(ABORT, 'invalid custom field type'); END;
CREATE TRIGGER validate_custom_field_type_update BEFORE UPDATE OF field_type ON contact_custom_field_definitions
WHEN NEW.field_type NOT IN ('text', 'number', 'boolean', 'date', 'single_select', 'multi_select')
BEGIN SELECT RAISE(ABORT, 'invalid custom field type'); END;
CREATE TABLE contact_custom_field_values (
  contact_id TEXT NOT NULL REFERENCES contacts(id) ON DELETE CASCADE,
  field_definition_id TEXT NOT NULL REFERENCES contact_custom_field_definitions(id) ON DELETE CASCADE,
  value_json TEXT NOT NULL CHECK (json_valid(value_json)), updated_at INTEGER NOT NULL,
  PRIMARY KEY (contact_id, field_definition_id));
CREATE INDEX idx_custom_field_values_definition_contact ON contact_custom_field_values(field_definition_id, contact_id);
CREATE VIRTUAL TABLE search_index USING fts5(entity_type UNINDEXED, entity_id UNINDEXED, title, subtitle, body,
  tokenize = 'unicode61 remove_diacritics 2');
CREATE TRIGGER contacts_search_insert AFTER INSERT ON contacts
WHEN NEW.archived_at IS NULL AND NEW.deleted_at IS NULL BEGIN
  INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
  VALUES ('contact', NEW.id, NEW.display_name, coalesce(NEW.email, ''),
          trim(coalesce(NEW.first_name, '') || ' ' || coalesce(NEW.last_name, '') || ' ' || coalesce(NEW.job_title, '')));
END;
CREATE TRIGGER contacts_search_update AFTER UPDATE ON contacts BEGIN
  DELETE FROM search_index WHERE entity_type = 'contact' AND entity_id = OLD.id;
  INSERT INTO search_index (entity_type, entity_id, title, subtitle, body)
  SELECT 'contact', NEW.id, NEW.display_name, coalesce(NEW.email, ''),
         trim(coalesce(NEW.first_name, '') || ' ' || coalesce(NEW.last_name, '') || ' ' || coalesce(NEW.job_title, ''))
  WHERE NEW.archived_at IS NULL AND NEW.deleted_at IS NULL;
END;
CREATE TRIGGER contacts_search_delete AFTER DELETE ON contacts BEGIN
  DELETE FROM search_index WHERE entity_type = 'contact' AND entity_id = OLD.id;
END;
CREATE TABLE tags (
  id TEXT PRIMARY KEY, workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  name TEXT NOT NULL, color TEXT NOT NULL DEFAULT '#16a34a', category TEXT, created_at INTEGER NOT NULL,
  UNIQUE (workspace_id, name));
CREATE TABLE contact_tags (
  contact_id TEXT NOT NULL REFERENCES contacts(id) ON DELETE CASCADE,
  tag_id TEXT NOT NULL REFERENCES tags(id) ON DELETE CASCADE, created_at INTEGER NOT NULL,
  PRIMARY KEY (contact_id, tag_id));
CREATE INDEX idx_contact_tags_contact_lookup ON contact_tags(contact_id, tag_id);
CREATE TABLE audit_events (
  id TEXT PRIMARY KEY, workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  event_type TEXT NOT NULL, entity_type TEXT NOT NULL, entity_id TEXT NOT NULL, actor_type TEXT NOT NULL,
  actor_id TEXT, occurred_at INTEGER NOT NULL,
  summary_json_redacted TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(summary_json_redacted)),
  event_category TEXT NOT NULL DEFAULT 'business');
CREATE TABLE contact_merge_history (
  id TEXT PRIMARY KEY, workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  target_contact_id TEXT NOT NULL REFERENCES contacts(id) ON DELETE RESTRICT,
  source_contact_id TEXT NOT NULL UNIQUE REFERENCES contacts(id) ON DELETE RESTRICT,
  source_fields_json TEXT NOT NULL DEFAULT '[]', moved_counts_json TEXT NOT NULL DEFAULT '{}', occurred_at INTEGER NOT NULL);
CREATE TABLE deals (id TEXT PRIMARY KEY, contact_id TEXT REFERENCES contacts(id) ON DELETE RESTRICT);
CREATE TABLE inbound_lead_events (id TEXT PRIMARY KEY, contact_id TEXT NOT NULL REFERENCES contacts(id) ON DELETE RESTRICT);
CREATE TABLE campaign_recipients (id TEXT PRIMARY KEY, contact_id TEXT REFERENCES contacts(id) ON DELETE SET NULL);
CREATE TRIGGER campaign_snapshot_immutable BEFORE UPDATE OF contact_id ON campaign_recipients
BEGIN SELECT RAISE(ABORT, 'campaign recipient snapshots are immutable'); END;
)sql";

}  // namespace lumapost::testing
