UPDATE autoreply_rules SET is_enabled = 0, updated_at = (CAST(strftime('%s', 'now') AS INTEGER) * 1000) WHERE is_enabled <> 0;
UPDATE autoreply_action_runs SET status = 'needs_review', completed_at = (CAST(strftime('%s', 'now') AS INTEGER) * 1000), last_error_code = 'FEATURE_REMOVED' WHERE status IN ('pending', 'running');
UPDATE autoreply_executions SET status = 'needs_review', completed_at = (CAST(strftime('%s', 'now') AS INTEGER) * 1000), last_error_code = 'FEATURE_REMOVED' WHERE status = 'running';
UPDATE automation_workflows SET is_enabled = 0, updated_at = (CAST(strftime('%s', 'now') AS INTEGER) * 1000)
WHERE is_enabled <> 0 AND EXISTS (SELECT 1 FROM automation_versions v, json_each(CASE WHEN json_valid(v.graph_json) THEN v.graph_json ELSE '{}' END, '$.nodes') n
    WHERE v.workflow_id = automation_workflows.id AND v.version = automation_workflows.active_version
      AND json_extract(n.value, '$.type') = 'trigger'
      AND coalesce(json_extract(n.value, '$.event'), json_extract(n.value, '$.eventType'), json_extract(n.value, '$.config.event'), json_extract(n.value, '$.config.eventType')) IN ('inbound_message', 'lead_captured'));
UPDATE lead_capture_settings SET auto_create_unknown = 0,
  default_source_id = CASE WHEN EXISTS (SELECT 1 FROM lead_sources WHERE id = 'source-manual') THEN 'source-manual' ELSE default_source_id END,
  updated_at = (CAST(strftime('%s', 'now') AS INTEGER) * 1000)
WHERE workspace_id = 'local';
UPDATE lead_sources SET archived_at = coalesce(archived_at, (CAST(strftime('%s', 'now') AS INTEGER) * 1000)), updated_at = (CAST(strftime('%s', 'now') AS INTEGER) * 1000) WHERE source_key = 'whatsapp_inbound';
UPDATE consent_settings SET opt_out_keywords_json = '[]', updated_at = (CAST(strftime('%s', 'now') AS INTEGER) * 1000) WHERE opt_out_keywords_json <> '[]';
UPDATE account_capabilities SET supports_background_receive = 0, supports_read_actions = 0, updated_at = (CAST(strftime('%s', 'now') AS INTEGER) * 1000)
WHERE supports_background_receive <> 0 OR supports_read_actions <> 0;
