// The statement behind the timeline page, apart so that tests can ask SQLite for its plan.
// Only the timeline module and its tests include this file.
#pragma once

namespace lumapost::timeline::internal {

// A compound SELECT in one statement, on purpose: one statement gives a page that is consistent in
// itself without a transaction. Each member reads only its own first ?7 rows behind the cursor, in
// its timeline index's order where it has one (the member's constant id prefix keeps that order the
// order of the prefixed id), so a page costs about seven short index reads however long the
// contact's history is; the outer query merges those few rows. The `<= coalesce(?5, max)` bound is
// what lets each index seek to the cursor; the exact cursor test follows it. Every member has the
// same layout: the event's five columns, then the eight note columns (null outside the note member).
//   ?1 entity type, ?2 entity id (notes and audit rows are keyed by both), ?3 contact id,
//   ?4 filter, ?5 cursor time, ?6 cursor id, ?7 rows to read (limit + 1).
#define LP_TIMELINE_CURSOR(at, id_expr)                                                 \
  " AND " at " <= coalesce(?5, 9223372036854775807) AND (?5 IS NULL OR " at " < ?5 OR " \
  id_expr " < ?6) "
#define LP_TIMELINE_GROUP(name) " AND (?4 = 'all' OR ?4 = '" name "') "
#define LP_TIMELINE_EMPTY_NOTE ", NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL "

inline constexpr char kSelectTimelinePage[] =
    "SELECT * FROM (SELECT 'note:' || n.id AS id, 'note.' || n.note_type AS event_type, 'note' AS group_name, "
    "substr(n.body, 1, 180) AS summary, n.updated_at AS occurred_at, n.id AS note_id, "
    "n.entity_type AS note_entity_type, n.entity_id AS note_entity_id, n.note_type AS note_type, "
    "n.body AS note_body, n.is_pinned AS note_is_pinned, n.created_at AS note_created_at, "
    "n.updated_at AS note_updated_at "
    "FROM notes n WHERE n.workspace_id = 'local' AND n.entity_type = ?1 AND n.entity_id = ?2 "
    "AND n.deleted_at IS NULL" LP_TIMELINE_GROUP("note") LP_TIMELINE_CURSOR("n.updated_at", "'note:' || n.id")
    "ORDER BY n.updated_at DESC, n.id DESC LIMIT ?7) "
    "UNION ALL "
    "SELECT * FROM (SELECT 'tag:' || ct.contact_id || ':' || ct.tag_id, 'tag.added', 'crm', t.name, ct.created_at"
    LP_TIMELINE_EMPTY_NOTE
    "FROM contact_tags ct JOIN tags t ON t.id = ct.tag_id WHERE ct.contact_id = ?3" LP_TIMELINE_GROUP("crm")
    LP_TIMELINE_CURSOR("ct.created_at", "'tag:' || ct.contact_id || ':' || ct.tag_id")
    "ORDER BY ct.created_at DESC, ct.tag_id DESC LIMIT ?7) "
    "UNION ALL "
    "SELECT * FROM (SELECT 'campaign:' || cr.id, 'campaign.' || cr.status, 'campaign', c.name, "
    "coalesce(cr.replied_at, cr.sent_at, c.updated_at)" LP_TIMELINE_EMPTY_NOTE
    "FROM campaign_recipients cr JOIN campaigns c ON c.id = cr.campaign_id WHERE cr.contact_id = ?3"
    LP_TIMELINE_GROUP("campaign")
    LP_TIMELINE_CURSOR("coalesce(cr.replied_at, cr.sent_at, c.updated_at)", "'campaign:' || cr.id")
    "ORDER BY 5 DESC, cr.id DESC LIMIT ?7) "
    "UNION ALL "
    "SELECT * FROM (SELECT 'stage:' || h.id, 'deal.stage_changed', 'crm', d.title || ' \xC2\xB7 ' || s.name, "
    "h.changed_at" LP_TIMELINE_EMPTY_NOTE
    "FROM deal_stage_history h JOIN deals d ON d.id = h.deal_id JOIN pipeline_stages s ON s.id = h.to_stage_id "
    "WHERE d.contact_id = ?3" LP_TIMELINE_GROUP("crm") LP_TIMELINE_CURSOR("h.changed_at", "'stage:' || h.id")
    "ORDER BY h.changed_at DESC, h.id DESC LIMIT ?7) "
    "UNION ALL "
    "SELECT * FROM (SELECT 'task:' || k.id, 'task.' || k.status, 'task', k.title, k.updated_at"
    LP_TIMELINE_EMPTY_NOTE
    "FROM tasks k WHERE k.contact_id = ?3 AND k.deleted_at IS NULL" LP_TIMELINE_GROUP("task")
    LP_TIMELINE_CURSOR("k.updated_at", "'task:' || k.id")
    "ORDER BY k.updated_at DESC, k.id DESC LIMIT ?7) "
    "UNION ALL "
    "SELECT * FROM (SELECT 'consent:' || r.id, 'consent.' || r.state, 'consent', r.source, r.recorded_at"
    LP_TIMELINE_EMPTY_NOTE
    "FROM consent_records r WHERE r.contact_id = ?3" LP_TIMELINE_GROUP("consent")
    LP_TIMELINE_CURSOR("r.recorded_at", "'consent:' || r.id")
    "ORDER BY r.recorded_at DESC, r.id DESC LIMIT ?7) "
    "UNION ALL "
    "SELECT * FROM (SELECT 'audit:' || a.id, a.event_type, 'audit', NULL, a.occurred_at" LP_TIMELINE_EMPTY_NOTE
    "FROM audit_events a WHERE a.workspace_id = 'local' AND a.entity_type = ?1 AND a.entity_id = ?2"
    LP_TIMELINE_GROUP("audit") LP_TIMELINE_CURSOR("a.occurred_at", "'audit:' || a.id")
    "ORDER BY a.occurred_at DESC, a.id DESC LIMIT ?7) "
    "ORDER BY 5 DESC, 1 DESC "
    "LIMIT ?7";

#undef LP_TIMELINE_CURSOR
#undef LP_TIMELINE_GROUP
#undef LP_TIMELINE_EMPTY_NOTE

}  // namespace lumapost::timeline::internal
