ALTER TABLE campaigns ADD COLUMN meta_template_config_json TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(meta_template_config_json));

CREATE TRIGGER campaigns_phase35_validate_insert BEFORE INSERT ON campaigns
WHEN new.delivery_mode = 'meta_template' AND NOT json_valid(new.meta_template_config_json)
BEGIN
  SELECT RAISE(ABORT, 'invalid Meta template component configuration');
END;
CREATE TRIGGER campaigns_phase35_validate_update BEFORE UPDATE OF delivery_mode, meta_template_config_json ON campaigns
WHEN new.delivery_mode = 'meta_template' AND NOT json_valid(new.meta_template_config_json)
BEGIN
  SELECT RAISE(ABORT, 'invalid Meta template component configuration');
END;
