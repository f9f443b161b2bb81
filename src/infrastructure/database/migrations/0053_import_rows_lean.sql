-- import_rows without its json_valid CHECKs and without idx_import_rows_identity, and with the
-- resolution check written as comparisons: on a large file these were about half of SQLite's work
-- in staging and in preparing.
-- - The JSON texts come only from staging (raw_json) and preparing (normalized_json), both made by
--   the JSON writer, and every reader parses them and reports a bad text as an error of its own,
--   so the checks only parsed each text a second time.
-- - No query looks rows up by source_identity.
-- - A CHECK with an IN list builds the list's lookup table again for every row written; the same
--   test as three comparisons does not.
-- SQLite cannot change a CHECK in place, so the table is rebuilt: the same columns in the same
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
  resolution TEXT NOT NULL DEFAULT 'skip' CHECK (resolution = 'create' OR resolution = 'update' OR resolution = 'skip'),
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
