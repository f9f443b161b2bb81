// The statement behind the timeline page, apart so that tests can ask SQLite for its plan.
// Only the timeline module and its tests include this file.
#pragma once

namespace lumapost::timeline::internal {

// A CTE over a compound SELECT, on purpose: one statement gives a page that is consistent in
// itself without a transaction, and SQLite pushes the filter and the cursor down into every
// member, where each source's timeline index serves them. Every member has the same layout: the
// event's five columns, then the eight note columns (null outside the note member).
//   ?1 entity type, ?2 entity id (notes and audit rows are keyed by both), ?3 contact id,
//   ?4 filter, ?5 cursor time, ?6 cursor id, ?7 rows to read (limit + 1).
inline constexpr char kSelectTimelinePage[] =
    "WITH events AS ("
    "SELECT 'note:' || n.id AS id, 'note.' || n.note_type AS event_type, 'note' AS group_name, "
    "substr(n.body, 1, 180) AS summary, n.updated_at AS occurred_at, n.id AS note_id, "
    "n.entity_type AS note_entity_type, n.entity_id AS note_entity_id, n.note_type AS note_type, "
    "n.body AS note_body, n.is_pinned AS note_is_pinned, n.created_at AS note_created_at, "
    "n.updated_at AS note_updated_at "
    "FROM notes n WHERE n.workspace_id = 'local' AND n.entity_type = ?1 AND n.entity_id = ?2 "
    "AND n.deleted_at IS NULL "
    "UNION ALL "
    "SELECT 'tag:' || ct.contact_id || ':' || ct.tag_id, 'tag.added', 'crm', t.name, ct.created_at, "
    "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL "
    "FROM contact_tags ct JOIN tags t ON t.id = ct.tag_id WHERE ct.contact_id = ?3 "
    "UNION ALL "
    "SELECT 'campaign:' || cr.id, 'campaign.' || cr.status, 'campaign', c.name, "
    "coalesce(cr.replied_at, cr.sent_at, c.updated_at), NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL "
    "FROM campaign_recipients cr JOIN campaigns c ON c.id = cr.campaign_id WHERE cr.contact_id = ?3 "
    "UNION ALL "
    "SELECT 'stage:' || h.id, 'deal.stage_changed', 'crm', d.title || ' \xC2\xB7 ' || s.name, h.changed_at, "
    "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL "
    "FROM deal_stage_history h JOIN deals d ON d.id = h.deal_id JOIN pipeline_stages s ON s.id = h.to_stage_id "
    "WHERE d.contact_id = ?3 "
    "UNION ALL "
    "SELECT 'task:' || k.id, 'task.' || k.status, 'task', k.title, k.updated_at, "
    "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL "
    "FROM tasks k WHERE k.contact_id = ?3 AND k.deleted_at IS NULL "
    "UNION ALL "
    "SELECT 'consent:' || r.id, 'consent.' || r.state, 'consent', r.source, r.recorded_at, "
    "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL "
    "FROM consent_records r WHERE r.contact_id = ?3 "
    "UNION ALL "
    "SELECT 'audit:' || a.id, a.event_type, 'audit', NULL, a.occurred_at, "
    "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL "
    "FROM audit_events a WHERE a.workspace_id = 'local' AND a.entity_type = ?1 AND a.entity_id = ?2"
    ") "
    "SELECT id, event_type, group_name, summary, occurred_at, note_id, note_entity_type, note_entity_id, "
    "note_type, note_body, note_is_pinned, note_created_at, note_updated_at "
    "FROM events "
    "WHERE (?4 = 'all' OR group_name = ?4) "
    "AND (?5 IS NULL OR occurred_at < ?5 OR (occurred_at = ?5 AND id < ?6)) "
    "ORDER BY occurred_at DESC, id DESC "
    "LIMIT ?7";

}  // namespace lumapost::timeline::internal
