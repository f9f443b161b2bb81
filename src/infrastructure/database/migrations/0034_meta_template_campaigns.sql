ALTER TABLE campaigns ADD COLUMN delivery_mode TEXT NOT NULL DEFAULT 'session_text' CHECK (delivery_mode IN ('meta_template', 'session_text'));
ALTER TABLE campaigns ADD COLUMN meta_template_name TEXT;
ALTER TABLE campaigns ADD COLUMN meta_template_language TEXT;

CREATE TRIGGER campaigns_phase34_validate_insert BEFORE INSERT ON campaigns
WHEN new.delivery_mode NOT IN ('meta_template', 'session_text') OR (new.delivery_mode = 'meta_template' AND (new.meta_template_name IS NULL OR trim(new.meta_template_name) = '' OR length(new.meta_template_name) > 512 OR new.meta_template_language IS NULL OR trim(new.meta_template_language) = '' OR length(new.meta_template_language) > 20))
BEGIN
  SELECT RAISE(ABORT, 'invalid campaign delivery configuration');
END;
CREATE TRIGGER campaigns_phase34_validate_update BEFORE UPDATE OF delivery_mode, meta_template_name, meta_template_language ON campaigns
WHEN new.delivery_mode NOT IN ('meta_template', 'session_text') OR (new.delivery_mode = 'meta_template' AND (new.meta_template_name IS NULL OR trim(new.meta_template_name) = '' OR length(new.meta_template_name) > 512 OR new.meta_template_language IS NULL OR trim(new.meta_template_language) = '' OR length(new.meta_template_language) > 20))
BEGIN
  SELECT RAISE(ABORT, 'invalid campaign delivery configuration');
END;
