-- import_rows without its json_valid CHECKs and without idx_import_rows_identity: both were paid
-- on every staged and prepared row, about a third of SQLite's work in preparing a large file.
-- The JSON texts come only from staging (raw_json) and preparing (normalized_json), both made by
-- the JSON writer, and every reader parses them and reports a bad text as an error of its own,
-- so the checks only parsed each text a second time. No query looks rows up by source_identity.
-- SQLite cannot drop a CHECK in place, so the table is rebuilt: the same columns in the same
-- order, the rows copied with their rowids, then the review index made again.
CREATE TABLE import_rows_lean (
  id TEXT PRIMARY KEY,
  import_session_id TEXT NOT NULL REFERENCES import_sessions(id) ON DELETE CASCADE,
  row_number INTEGER NOT NULL,
  raw_json TEXT NOT NULL,
  normalized_json TEXT,
  status TEXT NOT NULL,
  error_code TEXT,
  source_identity TEXT,
  duplicate_of_row_number INTEGER,
  existing_contact_id TEXT REFERENCES contacts(id) ON DELETE SET NULL,
  imported_contact_id TEXT REFERENCES contacts(id) ON DELETE SET NULL,
  resolution TEXT NOT NULL DEFAULT 'skip' CHECK (resolution IN ('create', 'update', 'skip')),
  updated_at INTEGER,
  UNIQUE (import_session_id, row_number)
);

INSERT INTO import_rows_lean (rowid, id, import_session_id, row_number, raw_json, normalized_json, status, error_code,
                              source_identity, duplicate_of_row_number, existing_contact_id, imported_contact_id,
                              resolution, updated_at)
SELECT rowid, id, import_session_id, row_number, raw_json, normalized_json, status, error_code, source_identity,
       duplicate_of_row_number, existing_contact_id, imported_contact_id, resolution, updated_at
FROM import_rows ORDER BY rowid;

DROP TABLE import_rows;
ALTER TABLE import_rows_lean RENAME TO import_rows;
CREATE INDEX idx_import_rows_review ON import_rows (import_session_id, status, row_number);
