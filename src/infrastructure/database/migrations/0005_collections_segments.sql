CREATE INDEX idx_tags_workspace_category ON tags (workspace_id, category, name COLLATE NOCASE);
CREATE INDEX idx_tags_workspace_name ON tags (workspace_id, name COLLATE NOCASE, id);
CREATE INDEX idx_contact_tags_contact_lookup ON contact_tags (contact_id, tag_id);
CREATE INDEX idx_customer_lists_lifecycle ON customer_lists (workspace_id, archived_at, updated_at DESC, id);
CREATE INDEX idx_customer_lists_name ON customer_lists (workspace_id, name COLLATE NOCASE, id);
CREATE INDEX idx_customer_list_members_contact ON customer_list_members (contact_id, list_id);
CREATE INDEX idx_segments_lifecycle ON segments (workspace_id, archived_at, updated_at DESC, id);
CREATE INDEX idx_segments_name ON segments (workspace_id, name COLLATE NOCASE, id);

CREATE TRIGGER trg_segments_rule_set_insert BEFORE INSERT ON segments
WHEN NOT (CASE WHEN json_valid(new.rule_set_json) AND json_type(new.rule_set_json) = 'object' THEN coalesce(json_type(new.rule_set_json, '$.combinator') = 'text' AND json_extract(new.rule_set_json, '$.combinator') IN ('and', 'or') AND json_type(new.rule_set_json, '$.rules') = 'array' AND json_array_length(new.rule_set_json, '$.rules') BETWEEN 1 AND 10, 0) ELSE 0 END)
BEGIN
  SELECT RAISE(ABORT, 'invalid segment rule set');
END;
CREATE TRIGGER trg_segments_rule_set_update BEFORE UPDATE OF rule_set_json ON segments
WHEN NOT (CASE WHEN json_valid(new.rule_set_json) AND json_type(new.rule_set_json) = 'object' THEN coalesce(json_type(new.rule_set_json, '$.combinator') = 'text' AND json_extract(new.rule_set_json, '$.combinator') IN ('and', 'or') AND json_type(new.rule_set_json, '$.rules') = 'array' AND json_array_length(new.rule_set_json, '$.rules') BETWEEN 1 AND 10, 0) ELSE 0 END)
BEGIN
  SELECT RAISE(ABORT, 'invalid segment rule set');
END;
