CREATE TABLE job_checkpoints (
  id TEXT PRIMARY KEY,
  job_id TEXT NOT NULL REFERENCES jobs(id) ON DELETE CASCADE,
  sequence INTEGER NOT NULL CHECK (sequence > 0),
  checkpoint_json TEXT NOT NULL CHECK (json_valid(checkpoint_json)),
  created_at INTEGER NOT NULL,
  UNIQUE (job_id, sequence)
);

ALTER TABLE jobs ADD COLUMN lease_owner TEXT;
ALTER TABLE jobs ADD COLUMN pause_requested INTEGER NOT NULL DEFAULT 0 CHECK (pause_requested IN (0, 1));
ALTER TABLE jobs ADD COLUMN cancel_requested INTEGER NOT NULL DEFAULT 0 CHECK (cancel_requested IN (0, 1));
ALTER TABLE jobs ADD COLUMN progress_message_key TEXT;
ALTER TABLE jobs ADD COLUMN last_error_retryable INTEGER CHECK (last_error_retryable IN (0, 1));
ALTER TABLE jobs ADD COLUMN last_heartbeat_at INTEGER;
ALTER TABLE job_attempts ADD COLUMN outcome_detail_safe TEXT;
ALTER TABLE job_attempts ADD COLUMN retryable INTEGER CHECK (retryable IN (0, 1));

CREATE INDEX idx_jobs_claim_v2 ON jobs (status, scheduled_at, priority DESC, created_at, id) WHERE status = 'pending';
CREATE INDEX idx_jobs_expired_leases ON jobs (status, lease_until, lease_owner) WHERE status = 'running';
CREATE INDEX idx_job_checkpoints_latest ON job_checkpoints (job_id, sequence DESC);

CREATE TRIGGER jobs_running_lease_insert_guard BEFORE INSERT ON jobs
WHEN new.status = 'running' AND (new.lease_owner IS NULL OR new.lease_until IS NULL)
BEGIN
  SELECT RAISE(ABORT, 'running jobs require an owner and lease');
END;
CREATE TRIGGER jobs_running_lease_update_guard BEFORE UPDATE OF status, lease_owner, lease_until ON jobs
WHEN new.status = 'running' AND (new.lease_owner IS NULL OR new.lease_until IS NULL)
BEGIN
  SELECT RAISE(ABORT, 'running jobs require an owner and lease');
END;
