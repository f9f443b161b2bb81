#include "application/imports/internal/batch_extras.h"

#include "infrastructure/json/json_writer.h"

namespace lumapost::imports::internal {
namespace {

// ?1 is the JSON array of rows, ?2 the batch time; each inserts in array order.
constexpr char kInsertMemberships[] =
    "INSERT OR IGNORE INTO contact_tags (contact_id,tag_id,created_at) "
    "SELECT value->>0,value->>1,?2 FROM json_each(?1) ORDER BY key";
// WHERE true: SQLite's parser needs it before an upsert that follows a SELECT.
constexpr char kPutCustomValues[] =
    "INSERT INTO contact_custom_field_values (contact_id,field_definition_id,value_json,updated_at) "
    "SELECT value->>0,value->>1,value->>2,?2 FROM json_each(?1) WHERE true ORDER BY key "
    "ON CONFLICT (contact_id,field_definition_id) DO UPDATE SET "
    "value_json=excluded.value_json,updated_at=excluded.updated_at";
constexpr char kInsertNotes[] =
    "INSERT INTO notes (id,workspace_id,entity_type,entity_id,note_type,body,is_pinned,created_at,updated_at,"
    "deleted_at) SELECT value->>0,'local','contact',value->>1,'general',value->>2,0,?2,?2,NULL "
    "FROM json_each(?1) ORDER BY key";
// The marks join the import rows by their primary key.
constexpr char kMarkImported[] =
    "UPDATE import_rows SET status='imported',imported_contact_id=m.contact_id,error_code=NULL,updated_at=?2 "
    "FROM (SELECT value->>0 AS row_id,value->>1 AS contact_id FROM json_each(?1)) AS m WHERE import_rows.id=m.row_id";

std::string rows_json(const std::vector<std::vector<std::string>>& rows) {
  json::JsonWriter w;
  w.begin_array();
  for (const std::vector<std::string>& row : rows) {
    w.begin_array();
    for (const std::string& column : row) w.value(column);
    w.end_array();
  }
  w.end_array();
  return std::move(w).take();
}

Status run_rows(db::Connection& db, const char* sql, std::vector<std::vector<std::string>>& rows, std::int64_t at) {
  if (rows.empty()) return {};
  LP_TRY(db::CachedStatement stmt, db.prepare_cached(sql));
  stmt->bind(1, rows_json(rows)).bind(2, at);
  rows.clear();
  return stmt->run();
}

std::string session_summary(std::string_view session_id) {
  json::JsonWriter w;
  w.begin_object().key("importSessionId").value(session_id).end_object();
  return std::move(w).take();
}

}  // namespace

BatchExtras::BatchExtras(std::string_view session_id) : summary_(session_summary(session_id)) {}

void BatchExtras::add_membership(std::string_view contact_id, std::string_view tag_id) {
  memberships_.push_back({std::string(contact_id), std::string(tag_id)});
}

void BatchExtras::add_custom_value(std::string_view contact_id, std::string_view field_id,
                                   std::string_view value_json) {
  values_.push_back({std::string(contact_id), std::string(field_id), std::string(value_json)});
}

void BatchExtras::add_note(std::string id, std::string_view contact_id, std::string_view body) {
  notes_.push_back({std::move(id), std::string(contact_id), std::string(body)});
}

void BatchExtras::add_audit(std::string contact_id, bool updates) {
  audits_.emplace_back(std::move(contact_id), updates);
}

void BatchExtras::add_imported_mark(std::string_view row_id, std::string_view contact_id) {
  marks_.push_back({std::string(row_id), std::string(contact_id)});
}

Status BatchExtras::write(db::Connection& db, const Clock& clock, std::int64_t at) {
  LP_TRY_STATUS(run_rows(db, kInsertMemberships, memberships_, at));
  LP_TRY_STATUS(run_rows(db, kPutCustomValues, values_, at));
  LP_TRY_STATUS(run_rows(db, kInsertNotes, notes_, at));
  std::vector<AuditEvent> events;
  events.reserve(audits_.size());
  for (const auto& [contact_id, updates] : audits_) {
    events.push_back(AuditEvent{.event_type = updates ? "contact_import.updated" : "contact_import.created",
                                .entity_type = "contact",
                                .entity_id = contact_id,
                                .occurred_at = at,
                                .summary_json = summary_});
  }
  LP_TRY_STATUS(record_audit_events(db, clock, events));
  audits_.clear();
  return run_rows(db, kMarkImported, marks_, at);
}

}  // namespace lumapost::imports::internal
