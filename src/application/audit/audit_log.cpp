#include "application/audit/audit_log.h"

#include "application/audit/audit_category.h"
#include "domain/ids.h"
#include "infrastructure/json/json_writer.h"

namespace lumapost {
namespace {

static constexpr char kInsertAuditEvent[] =
    "INSERT INTO audit_events(id, workspace_id, event_type, entity_type, entity_id, actor_type, actor_id, "
    "occurred_at, summary_json_redacted, event_category) VALUES (?, 'local', ?, ?, ?, ?, ?, ?, ?, ?)";
// ?1 is a JSON array of [id, event_type, entity_type, entity_id, actor_type, actor_id, occurred_at,
// summary, category] arrays, inserted in array order.
static constexpr char kInsertAuditEvents[] =
    "INSERT INTO audit_events(id, workspace_id, event_type, entity_type, entity_id, actor_type, actor_id, "
    "occurred_at, summary_json_redacted, event_category) SELECT value ->> 0, 'local', value ->> 1, value ->> 2, "
    "value ->> 3, value ->> 4, value ->> 5, value ->> 6, value ->> 7, value ->> 8 FROM json_each(?) ORDER BY key";

}  // namespace

Status record_audit_event(db::Connection& db, const Clock& clock, const AuditEvent& event) {
  LP_TRY(db::CachedStatement insert, db.prepare_cached(kInsertAuditEvent));
  insert->bind(1, new_uuid_v7(clock))
      .bind(2, event.event_type)
      .bind(3, event.entity_type)
      .bind(4, event.entity_id)
      .bind(5, event.actor_type)
      .bind(6, event.actor_id)
      .bind(7, event.occurred_at)
      .bind(8, event.summary_json)
      .bind(9, audit_event_category(event.entity_type, event.event_type));
  return insert->run();
}

Status record_audit_events(db::Connection& db, const Clock& clock, std::span<const AuditEvent> events) {
  if (events.empty()) return {};
  json::JsonWriter rows;
  rows.begin_array();
  for (const AuditEvent& event : events) {
    rows.begin_array().value(new_uuid_v7(clock)).value(event.event_type).value(event.entity_type);
    rows.value(event.entity_id).value(event.actor_type).value(event.actor_id).value(event.occurred_at);
    rows.value(event.summary_json).value(audit_event_category(event.entity_type, event.event_type)).end_array();
  }
  rows.end_array();
  LP_TRY(db::CachedStatement insert, db.prepare_cached(kInsertAuditEvents));
  insert->bind(1, rows.text());
  return insert->run();
}

Status record_collection_audit(db::Connection& db, const Clock& clock, std::string_view event_type,
                               std::string_view entity_type, std::string_view entity_id, std::int64_t occurred_at,
                               std::string_view summary_json) {
  return record_audit_event(db, clock,
                            AuditEvent{.event_type = event_type,
                                       .entity_type = entity_type,
                                       .entity_id = entity_id,
                                       .occurred_at = occurred_at,
                                       .actor_type = "local_user",
                                       .actor_id = std::nullopt,
                                       .summary_json = summary_json});
}

}  // namespace lumapost
