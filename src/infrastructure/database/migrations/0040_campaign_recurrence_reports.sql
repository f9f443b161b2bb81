CREATE TABLE campaign_run_reports (
  id TEXT PRIMARY KEY,
  campaign_id TEXT NOT NULL REFERENCES campaigns(id) ON DELETE CASCADE,
  run_number INTEGER NOT NULL CHECK (run_number > 0),
  status TEXT NOT NULL CHECK (status IN ('completed', 'failed', 'cancelled')),
  scheduled_at INTEGER,
  started_at INTEGER,
  completed_at INTEGER NOT NULL,
  total_recipients INTEGER NOT NULL DEFAULT 0,
  acknowledged INTEGER NOT NULL DEFAULT 0,
  failed INTEGER NOT NULL DEFAULT 0,
  ambiguous INTEGER NOT NULL DEFAULT 0,
  excluded INTEGER NOT NULL DEFAULT 0,
  error_counts_json TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(error_counts_json)),
  UNIQUE (campaign_id, run_number)
);

ALTER TABLE campaigns ADD COLUMN recurrence_enabled INTEGER NOT NULL DEFAULT 0 CHECK (recurrence_enabled IN (0, 1));
ALTER TABLE campaigns ADD COLUMN recurrence_interval INTEGER NOT NULL DEFAULT 1 CHECK (recurrence_interval BETWEEN 1 AND 10000);
ALTER TABLE campaigns ADD COLUMN recurrence_unit TEXT CHECK (recurrence_unit IN ('minute', 'hour', 'day', 'week', 'month', 'year'));
ALTER TABLE campaigns ADD COLUMN recurrence_month_day INTEGER CHECK (recurrence_month_day BETWEEN 1 AND 31);
ALTER TABLE campaigns ADD COLUMN next_restart_at INTEGER;
ALTER TABLE campaigns ADD COLUMN current_run_number INTEGER NOT NULL DEFAULT 1 CHECK (current_run_number > 0);

CREATE INDEX idx_campaign_run_reports_campaign ON campaign_run_reports (campaign_id, run_number DESC);
