#include "application/audit/audit_log.h"

#include <string>
#include <vector>

#include "application/audit/audit_category.h"
#include "domain/ids.h"
#include "infrastructure/database/row_writes.h"

namespace lumapost {
namespace {

static constexpr char kInsertAuditEvent[] =
    "INSERT INTO audit_events(id, workspace_id, event_type, entity_type, entity_id, actor_type, actor_id, "
    "occurred_at, summary_json_redacted, event_category) VALUES (?, 'local', ?, ?, ?, ?, ?, ?, ?, ?)";
// Many rows are staged into a TEMP table (emptied after each write, gone with the connection)
// by one prepared insert each and written from it by one statement in staging order: a JSON
// array of the rows cost its writing and a parse of every element again per column.
static constexpr char kCreateStagedAuditEvents[] =
    "CREATE TEMP TABLE IF NOT EXISTS audit_events_staged (id,event_type,entity_type,entity_id,actor_type,actor_id,"
    "occurred_at,summary_json_redacted,event_category)";
static constexpr char kStageAuditEvent[] =
    "INSERT INTO temp.audit_events_staged (id,event_type,entity_type,entity_id,actor_type,actor_id,occurred_at,"
    "summary_json_redacted,event_category) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9)";
static constexpr char kInsertStagedAuditEvents[] =
    "INSERT INTO audit_events(id, workspace_id, event_type, entity_type, entity_id, actor_type, actor_id, "
    "occurred_at, summary_json_redacted, event_category) SELECT id, 'local', event_type, entity_type, entity_id, "
    "actor_type, actor_id, occurred_at, summary_json_redacted, event_category FROM temp.audit_events_staged "
    "ORDER BY rowid";
static constexpr char kClearStagedAuditEvents[] = "DELETE FROM temp.audit_events_staged";

Status stage_and_insert(db::Connection& db, std::span<const AuditEvent> events, const std::vector<std::string>& ids) {
  LP_TRY(db::CachedStatement stage, db.prepare_cached(kStageAuditEvent));
  for (std::size_t i = 0; i < events.size(); ++i) {
    const AuditEvent& event = events[i];
    stage->bind(1, ids[i]).bind(2, event.event_type).bind(3, event.entity_type).bind(4, event.entity_id);
    stage->bind(5, event.actor_type).bind(6, event.actor_id).bind(7, event.occurred_at).bind(8, event.summary_json);
    stage->bind(9, audit_event_category(event.entity_type, event.event_type));
    LP_TRY_STATUS(stage->run());
    stage->reset();
  }
  return db::run_cached(db, kInsertStagedAuditEvents);
}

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
  // The ids drawn as one block: one draw of randomness instead of a system call per row.
  const std::vector<std::string> ids = new_uuid_v7s(clock, events.size());
  LP_TRY_STATUS(db::run_cached(db, kCreateStagedAuditEvents));
  Status written = stage_and_insert(db, events, ids);
  // Emptied also after a failure, so that no staged row reaches a later write.
  Status cleared = db::run_cached(db, kClearStagedAuditEvents);
  if (!written) return written;
  return cleared;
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
