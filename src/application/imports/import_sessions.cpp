/*
 * Reads import_sessions rows of workspace 'local' into ImportSession values and forwards import
 * audit rows to the collection audit writer. Both queries select the same 17 columns in the order
 * map_import_session_row reads them, so one mapper serves the single load and the list;
 * get_import_session checks the id, takes the lock and delegates to load_import_session.
 */
#include "application/imports/import_sessions.h"

#include "application/audit/audit_log.h"
#include "application/contacts/contact_validation.h"
#include "infrastructure/database/row_reads.h"

namespace lumapost::imports {
namespace {

// This column list and kListSessions' must stay in step with the read_columns order below: a
// column moved here lands in the wrong field or fails its strict type read.
constexpr char kLoadSession[] =
    "SELECT id,source_type,original_filename,status,total_rows,processed_rows,valid_rows,invalid_rows,"
    "duplicate_rows,existing_rows,imported_rows,skipped_rows,failed_rows,country_calling_code,job_id,"
    "created_at,completed_at FROM import_sessions WHERE id=?1 AND workspace_id='local'";

// A session never updated sorts by its created_at; the LIMIT is the 50 of kSessionListLimit.
constexpr char kListSessions[] =
    "SELECT id,source_type,original_filename,status,total_rows,processed_rows,valid_rows,invalid_rows,"
    "duplicate_rows,existing_rows,imported_rows,skipped_rows,failed_rows,country_calling_code,job_id,"
    "created_at,completed_at FROM import_sessions WHERE workspace_id='local' "
    "ORDER BY coalesce(updated_at,created_at) DESC,id DESC LIMIT 50";

}  // namespace

Result<ImportSession> map_import_session_row(const db::Statement& row) {
  ImportSession s;
  // Columns 0..16 are assigned to these fields by position; any failing read ends the mapping with
  // that error.
  LP_TRY_STATUS(db::read_columns(row, s.id, s.source_type, s.original_filename, s.status, s.total_rows,
                                  s.processed_rows, s.valid_rows, s.invalid_rows, s.duplicate_rows, s.existing_rows,
                                  s.imported_rows, s.skipped_rows, s.failed_rows, s.country_calling_code, s.job_id,
                                  s.created_at, s.completed_at));
  return s;
}

Result<ImportSession> load_import_session(db::Connection& db, std::string_view session_id) {
  LP_TRY(db::CachedStatement stmt, db.prepare_cached(kLoadSession));
  stmt->bind(1, session_id);
  // Only the first row is mapped; a false step is the absent-session case.
  LP_TRY(const bool found, stmt->step());
  if (!found) return fail(AppError::not_found());
  return map_import_session_row(*stmt);
}

Result<ImportSession> get_import_session(Database& database, const std::string& session_id) {
  // The check runs before the lock is taken, so a rejected id neither waits on nor reads the
  // database.
  LP_TRY_STATUS(contacts::check_identifier(session_id));
  auto db = database.lock();
  return load_import_session(*db, session_id);
}

Result<std::vector<ImportSession>> list_import_sessions(db::Connection& db) {
  LP_TRY(db::CachedStatement stmt, db.prepare_cached(kListSessions));
  std::vector<ImportSession> sessions;
  // Steps until no row remains; a mapping error returns at once and drops the sessions collected
  // so far.
  for (;;) {
    LP_TRY(const bool row, stmt->step());
    if (!row) break;
    LP_TRY(ImportSession session, map_import_session_row(*stmt));
    sessions.push_back(std::move(session));
  }
  return sessions;
}

Status write_import_audit(db::Connection& db, const Clock& clock, std::string_view event_type,
                          std::string_view entity_type, std::string_view entity_id, std::int64_t occurred_at,
                          std::string_view summary_json) {
  return record_collection_audit(db, clock, event_type, entity_type, entity_id, occurred_at, summary_json);
}

}  // namespace lumapost::imports
