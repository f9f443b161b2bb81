/*
 * Collects the side writes of a set-based import batch in memory, row by row, and flushes them
 * table by table. Each add_ call appends one row's columns. write() pushes memberships, custom
 * values and notes through their TEMP tables, records one audit event per added audit with the
 * shared session summary, and marks the import rows imported last. Any failing step returns at
 * once and skips every later one.
 */
#include "application/imports/internal/batch_extras.h"

#include "infrastructure/database/row_writes.h"
#include "infrastructure/json/json_writer.h"

namespace lumapost::imports::internal {
namespace {

// Each table's rows are staged into a TEMP table (no index: it is only read in insertion order)
// and written from it by one statement in that order; the TEMP tables are emptied after each
// write and vanish with the connection. Staging a row costs a plain insert, where a JSON array
// cost its writing in C++ and a parse of every element again in SQL.
struct StagedTable {
  // Run before each staging; IF NOT EXISTS makes a repeat on the same connection a no-op.
  const char* create;
  // One row's insert, its parameters numbered from 1 in the order of the collected columns.
  const char* stage;
  const char* write;  // ?1 is the batch time
  // Empties the table after its write so the next batch on this connection starts from nothing.
  const char* clear;
};

// The columns have no declared type, so each bound text is stored as given.
constexpr char kCreateMemberships[] = "CREATE TEMP TABLE IF NOT EXISTS import_batch_tags (contact_id,tag_id)";
constexpr char kStageMembership[] = "INSERT INTO temp.import_batch_tags (contact_id,tag_id) VALUES (?1,?2)";
// OR IGNORE: a membership that conflicts with a stored row is skipped instead of failing the
// batch.
constexpr char kInsertMemberships[] =
    "INSERT OR IGNORE INTO contact_tags (contact_id,tag_id,created_at) "
    "SELECT contact_id,tag_id,?1 FROM temp.import_batch_tags ORDER BY rowid";
constexpr char kClearMemberships[] = "DELETE FROM temp.import_batch_tags";

constexpr char kCreateValues[] =
    "CREATE TEMP TABLE IF NOT EXISTS import_batch_values (contact_id,field_definition_id,value_json)";
constexpr char kStageValue[] =
    "INSERT INTO temp.import_batch_values (contact_id,field_definition_id,value_json) VALUES (?1,?2,?3)";
// WHERE true: SQLite's parser needs it before an upsert that follows a SELECT.
constexpr char kPutCustomValues[] =
    "INSERT INTO contact_custom_field_values (contact_id,field_definition_id,value_json,updated_at) "
    "SELECT contact_id,field_definition_id,value_json,?1 FROM temp.import_batch_values WHERE true ORDER BY rowid "
    "ON CONFLICT (contact_id,field_definition_id) DO UPDATE SET "
    "value_json=excluded.value_json,updated_at=excluded.updated_at";
constexpr char kClearValues[] = "DELETE FROM temp.import_batch_values";

constexpr char kCreateNotes[] = "CREATE TEMP TABLE IF NOT EXISTS import_batch_notes (id,contact_id,body)";
constexpr char kStageNote[] = "INSERT INTO temp.import_batch_notes (id,contact_id,body) VALUES (?1,?2,?3)";
// Each note gets workspace 'local', entity type 'contact', type 'general', unpinned, with the
// batch time as both created_at and updated_at.
constexpr char kInsertNotes[] =
    "INSERT INTO notes (id,workspace_id,entity_type,entity_id,note_type,body,is_pinned,created_at,updated_at,"
    "deleted_at) SELECT id,'local','contact',contact_id,'general',body,0,?1,?1,NULL "
    "FROM temp.import_batch_notes ORDER BY rowid";
constexpr char kClearNotes[] = "DELETE FROM temp.import_batch_notes";

constexpr char kCreateMarks[] = "CREATE TEMP TABLE IF NOT EXISTS import_batch_marks (row_id,contact_id)";
constexpr char kStageMark[] = "INSERT INTO temp.import_batch_marks (row_id,contact_id) VALUES (?1,?2)";
// The marks join the import rows by their primary key.
constexpr char kMarkImported[] =
    "UPDATE import_rows SET status='imported',imported_contact_id=m.contact_id,error_code=NULL,updated_at=?1 "
    "FROM temp.import_batch_marks AS m WHERE import_rows.id=m.row_id";
constexpr char kClearMarks[] = "DELETE FROM temp.import_batch_marks";

// Field order follows StagedTable: create, stage, write, clear, which run_rows runs in that order.
constexpr StagedTable kMemberships{kCreateMemberships, kStageMembership, kInsertMemberships, kClearMemberships};
constexpr StagedTable kValues{kCreateValues, kStageValue, kPutCustomValues, kClearValues};
constexpr StagedTable kNotes{kCreateNotes, kStageNote, kInsertNotes, kClearNotes};
constexpr StagedTable kMarks{kCreateMarks, kStageMark, kMarkImported, kClearMarks};

// Two memberships, for example, stage two inserts with ?1 and ?2 bound, then one INSERT…SELECT
// with ?1 set to `at` writes both. `rows` is emptied once staged, so a later call does not stage
// them again.
Status run_rows(db::Connection& db, const StagedTable& table, std::vector<std::vector<std::string>>& rows,
                std::int64_t at) {
  // An empty collection returns before its TEMP table is created, so a batch without notes never
  // creates import_batch_notes.
  if (rows.empty()) return {};
  LP_TRY_STATUS(db::run_cached(db, table.create));
  LP_TRY(db::CachedStatement stage, db.prepare_cached(table.stage));
  for (const std::vector<std::string>& row : rows) {
    // Column i goes to parameter i+1: a value row {contact, field, json} binds ?1, ?2, ?3.
    for (std::size_t i = 0; i < row.size(); ++i) stage->bind(static_cast<int>(i + 1), row[i]);
    LP_TRY_STATUS(stage->run());
    // Reset lets the same cached statement take the next row's bindings.
    stage->reset();
  }
  rows.clear();
  LP_TRY(db::CachedStatement write, db.prepare_cached(table.write));
  // Only ?1 is bound, because every write statement takes the batch time as its only parameter.
  write->bind(1, at);
  LP_TRY_STATUS(write->run());
  // The clear runs only after a successful write; its result is run_rows' result.
  return db::run_cached(db, table.clear);
}

// One compact JSON object naming the session, built once in the constructor and shared by every
// audit row of this collector.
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

// `updates` picks the event name at write time: true gives "contact_import.updated", false
// "contact_import.created".
void BatchExtras::add_audit(std::string contact_id, bool updates) {
  audits_.emplace_back(std::move(contact_id), updates);
}

void BatchExtras::add_imported_mark(std::string_view row_id, std::string_view contact_id) {
  marks_.push_back({std::string(row_id), std::string(contact_id)});
}

// Memberships, then values, then notes; each returns its error before the next starts.
Status BatchExtras::write(db::Connection& db, const Clock& clock, std::int64_t at) {
  LP_TRY_STATUS(run_rows(db, kMemberships, memberships_, at));
  LP_TRY_STATUS(run_rows(db, kValues, values_, at));
  LP_TRY_STATUS(run_rows(db, kNotes, notes_, at));
  std::vector<AuditEvent> events;
  events.reserve(audits_.size());
  for (const auto& [contact_id, updates] : audits_) {
    events.push_back(AuditEvent{.event_type = updates ? "contact_import.updated" : "contact_import.created",
                                .entity_type = "contact",
                                .entity_id = contact_id,
                                .occurred_at = at,
                                .summary_json = summary_});
  }
  // All audit events go through one call, each carrying the same `at` and summary.
  LP_TRY_STATUS(record_audit_events(db, clock, events));
  // Cleared only after recording succeeds; a failed record returns above with the entries still
  // held.
  audits_.clear();
  // Marks come last, after the contacts' extras and audit rows; their result is the whole write's
  // result.
  return run_rows(db, kMarks, marks_, at);
}

}  // namespace lumapost::imports::internal
