CREATE TABLE meta_cloud_accounts (
  account_id TEXT PRIMARY KEY REFERENCES messaging_accounts(id) ON DELETE CASCADE,
  waba_id TEXT NOT NULL CHECK (length(waba_id) BETWEEN 5 AND 32 AND waba_id NOT GLOB '*[^0-9]*'),
  phone_number_id TEXT NOT NULL CHECK (length(phone_number_id) BETWEEN 5 AND 32 AND phone_number_id NOT GLOB '*[^0-9]*'),
  graph_api_version TEXT NOT NULL CHECK (graph_api_version GLOB '?[0-9].[0-9]' OR graph_api_version GLOB '?[0-9].[0-9][0-9]' OR graph_api_version GLOB '?[0-9][0-9].[0-9]' OR graph_api_version GLOB '?[0-9][0-9].[0-9][0-9]' OR graph_api_version GLOB '?[0-9][0-9][0-9].[0-9]' OR graph_api_version GLOB '?[0-9][0-9][0-9].[0-9][0-9]'),
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);

CREATE INDEX idx_meta_cloud_accounts_waba_phone ON meta_cloud_accounts (waba_id, phone_number_id);
