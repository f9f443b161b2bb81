CREATE TABLE account_sending_health_settings (
  account_id TEXT PRIMARY KEY REFERENCES messaging_accounts(id) ON DELETE CASCADE,
  window_hours INTEGER NOT NULL DEFAULT 24 CHECK (window_hours BETWEEN 1 AND 168),
  minimum_attempts INTEGER NOT NULL DEFAULT 10 CHECK (minimum_attempts BETWEEN 1 AND 10000),
  warning_failure_rate_percent INTEGER NOT NULL DEFAULT 10 CHECK (warning_failure_rate_percent BETWEEN 1 AND 99),
  trigger_failure_rate_percent INTEGER NOT NULL DEFAULT 25 CHECK (trigger_failure_rate_percent BETWEEN 2 AND 100),
  failure_action TEXT NOT NULL DEFAULT 'pause' CHECK (failure_action IN ('warn', 'pause', 'prevent')),
  auth_expiry_action TEXT NOT NULL DEFAULT 'pause' CHECK (auth_expiry_action IN ('warn', 'pause', 'prevent')),
  updated_at INTEGER NOT NULL,
  CHECK (warning_failure_rate_percent < trigger_failure_rate_percent)
);

INSERT INTO account_sending_health_settings (account_id, updated_at) SELECT id, updated_at FROM messaging_accounts WHERE archived_at IS NULL;

CREATE INDEX idx_consent_records_health_window ON consent_records (account_id, recorded_at DESC, state, normalized_destination);
CREATE INDEX idx_campaign_recipients_reply_window ON campaign_recipients (replied_at DESC, campaign_id) WHERE replied_at IS NOT NULL;
CREATE INDEX idx_campaign_attempts_health_window ON campaign_attempts (attempted_at DESC, outcome, recipient_id);
