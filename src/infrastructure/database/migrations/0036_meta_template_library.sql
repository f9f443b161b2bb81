ALTER TABLE message_templates ADD COLUMN review_status TEXT NOT NULL DEFAULT 'draft' CHECK (review_status IN ('draft', 'pending', 'reviewed'));
ALTER TABLE message_templates ADD COLUMN language_code TEXT NOT NULL DEFAULT 'en_US';
ALTER TABLE message_templates ADD COLUMN meta_config_json TEXT NOT NULL DEFAULT '{"parameterFormat":"named","bodyParameters":[],"header":{"type":"none","text":"","latitude":"","longitude":"","locationName":"","locationAddress":""},"footer":"","buttons":[]}' CHECK (json_valid(meta_config_json));

CREATE INDEX idx_message_templates_review_status ON message_templates (workspace_id, review_status, archived_at, updated_at DESC);
