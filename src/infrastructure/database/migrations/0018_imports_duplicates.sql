CREATE TABLE contact_merge_history (
  id TEXT PRIMARY KEY,
  workspace_id TEXT NOT NULL REFERENCES workspaces(id) ON DELETE CASCADE,
  target_contact_id TEXT NOT NULL REFERENCES contacts(id) ON DELETE RESTRICT,
  source_contact_id TEXT NOT NULL REFERENCES contacts(id) ON DELETE RESTRICT,
  source_fields_json TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(source_fields_json)),
  moved_counts_json TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(moved_counts_json)),
  occurred_at INTEGER NOT NULL,
  UNIQUE (source_contact_id)
);

ALTER TABLE import_sessions ADD COLUMN original_filename TEXT;
ALTER TABLE import_sessions ADD COLUMN country_calling_code TEXT;
ALTER TABLE import_sessions ADD COLUMN job_id TEXT REFERENCES jobs(id) ON DELETE SET NULL;
ALTER TABLE import_sessions ADD COLUMN valid_rows INTEGER NOT NULL DEFAULT 0;
ALTER TABLE import_sessions ADD COLUMN invalid_rows INTEGER NOT NULL DEFAULT 0;
ALTER TABLE import_sessions ADD COLUMN duplicate_rows INTEGER NOT NULL DEFAULT 0;
ALTER TABLE import_sessions ADD COLUMN existing_rows INTEGER NOT NULL DEFAULT 0;
ALTER TABLE import_sessions ADD COLUMN imported_rows INTEGER NOT NULL DEFAULT 0;
ALTER TABLE import_sessions ADD COLUMN skipped_rows INTEGER NOT NULL DEFAULT 0;
ALTER TABLE import_sessions ADD COLUMN failed_rows INTEGER NOT NULL DEFAULT 0;
ALTER TABLE import_sessions ADD COLUMN started_at INTEGER;
ALTER TABLE import_sessions ADD COLUMN updated_at INTEGER;
ALTER TABLE import_rows ADD COLUMN source_identity TEXT;
ALTER TABLE import_rows ADD COLUMN duplicate_of_row_number INTEGER;
ALTER TABLE import_rows ADD COLUMN existing_contact_id TEXT REFERENCES contacts(id) ON DELETE SET NULL;
ALTER TABLE import_rows ADD COLUMN imported_contact_id TEXT REFERENCES contacts(id) ON DELETE SET NULL;
ALTER TABLE import_rows ADD COLUMN resolution TEXT NOT NULL DEFAULT 'skip' CHECK (resolution IN ('create', 'update', 'skip'));
ALTER TABLE import_rows ADD COLUMN updated_at INTEGER;
ALTER TABLE contacts ADD COLUMN merged_into_contact_id TEXT REFERENCES contacts(id) ON DELETE SET NULL;

CREATE INDEX idx_contacts_duplicate_email ON contacts (workspace_id, lower(trim(email)), deleted_at, merged_into_contact_id, id) WHERE email IS NOT NULL AND trim(email) <> '';
CREATE INDEX idx_contacts_merged_into ON contacts (merged_into_contact_id, id);
CREATE INDEX idx_import_sessions_job ON import_sessions (job_id);
CREATE INDEX idx_import_sessions_workspace_updated ON import_sessions (workspace_id, updated_at DESC, id DESC);
CREATE INDEX idx_import_rows_identity ON import_rows (import_session_id, source_identity, row_number);
CREATE INDEX idx_contact_merge_history_target ON contact_merge_history (target_contact_id, occurred_at DESC, id DESC);
