ALTER TABLE pipelines ADD COLUMN updated_at INTEGER NOT NULL DEFAULT 0;
ALTER TABLE pipeline_stages ADD COLUMN updated_at INTEGER NOT NULL DEFAULT 0;
ALTER TABLE pipeline_stages ADD COLUMN archived_at INTEGER;
ALTER TABLE deals ADD COLUMN note TEXT;
ALTER TABLE deals ADD COLUMN status TEXT NOT NULL DEFAULT 'open';
ALTER TABLE deals ADD COLUMN closed_at INTEGER;

UPDATE pipelines SET updated_at = created_at;
UPDATE pipeline_stages SET updated_at = coalesce((SELECT p.created_at FROM pipelines p WHERE p.id = pipeline_stages.pipeline_id), 0);

CREATE UNIQUE INDEX idx_pipeline_stages_active_name ON pipeline_stages (pipeline_id, name COLLATE NOCASE) WHERE archived_at IS NULL;
CREATE INDEX idx_pipeline_stages_board ON pipeline_stages (pipeline_id, archived_at, sort_order, id);

CREATE TRIGGER pipelines_phase9_validate_insert BEFORE INSERT ON pipelines
WHEN trim(new.name) = '' OR length(new.name) > 100 OR new.is_default NOT IN (0, 1)
BEGIN
  SELECT RAISE(ABORT, 'invalid pipeline');
END;
CREATE TRIGGER pipelines_phase9_validate_update BEFORE UPDATE OF name, is_default ON pipelines
WHEN trim(new.name) = '' OR length(new.name) > 100 OR new.is_default NOT IN (0, 1)
BEGIN
  SELECT RAISE(ABORT, 'invalid pipeline');
END;
CREATE TRIGGER pipeline_stages_phase9_validate_insert BEFORE INSERT ON pipeline_stages
WHEN trim(new.name) = '' OR length(new.name) > 100 OR trim(new.color) = '' OR length(new.color) > 32 OR new.sort_order < 0 OR new.probability NOT BETWEEN 0 AND 100
BEGIN
  SELECT RAISE(ABORT, 'invalid pipeline stage');
END;
CREATE TRIGGER pipeline_stages_phase9_validate_update BEFORE UPDATE OF name, color, sort_order, probability ON pipeline_stages
WHEN trim(new.name) = '' OR length(new.name) > 100 OR trim(new.color) = '' OR length(new.color) > 32 OR new.sort_order < 0 OR new.probability NOT BETWEEN 0 AND 100
BEGIN
  SELECT RAISE(ABORT, 'invalid pipeline stage');
END;
CREATE TRIGGER deals_phase9_validate_insert BEFORE INSERT ON deals
WHEN trim(new.title) = '' OR length(new.title) > 200 OR new.value_minor < 0 OR new.value_minor > 9000000000000000 OR length(new.currency_code) <> 3 OR new.currency_code <> upper(new.currency_code) OR new.probability NOT BETWEEN 0 AND 100 OR new.status NOT IN ('open', 'won', 'lost') OR (new.expected_close_date IS NOT NULL AND new.expected_close_date NOT GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]') OR length(new.note) > 4000
BEGIN
  SELECT RAISE(ABORT, 'invalid deal');
END;
CREATE TRIGGER deals_phase9_validate_update BEFORE UPDATE OF title, value_minor, currency_code, probability, status, expected_close_date, note ON deals
WHEN trim(new.title) = '' OR length(new.title) > 200 OR new.value_minor < 0 OR new.value_minor > 9000000000000000 OR length(new.currency_code) <> 3 OR new.currency_code <> upper(new.currency_code) OR new.probability NOT BETWEEN 0 AND 100 OR new.status NOT IN ('open', 'won', 'lost') OR (new.expected_close_date IS NOT NULL AND new.expected_close_date NOT GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]') OR length(new.note) > 4000
BEGIN
  SELECT RAISE(ABORT, 'invalid deal');
END;
