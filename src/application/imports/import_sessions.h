// Reading import sessions, and the audit writer the import and the merge share.
//
// The session list is the 50 most recent sessions of workspace 'local', latest
// `coalesce(updated_at, created_at)` first, ties by the greater id. Every statement goes
// through the connection's statement cache.
//
// Thread-safety: functions taking a db::Connection& run under the caller's database lock;
// get_import_session takes the lock itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "application/imports/import_records.h"
#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/database.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::imports {

inline constexpr std::size_t kSessionListLimit = 50;

// Maps the current row of a statement that selected the 17 session columns first, in record order (id,
// source_type, original_filename, status, the nine counts, country_calling_code, job_id, created_at,
// completed_at). A column of another
// type (a text count, a NULL status) is a database error.
[[nodiscard]] Result<ImportSession> map_import_session_row(const db::Statement& row);

// The session with that id (untrimmed) in workspace 'local'; NotFound without detail when absent.
[[nodiscard]] Result<ImportSession> load_import_session(db::Connection& db, std::string_view session_id);

// Validation "invalid identifier" for an id over 100 bytes or blank (nothing read); otherwise
// load_import_session under the database lock.
[[nodiscard]] Result<ImportSession> get_import_session(Database& database, const std::string& session_id);

// At most kSessionListLimit sessions of every status; the first row that fails to map ends the list.
[[nodiscard]] Result<std::vector<ImportSession>> list_import_sessions(db::Connection& db);

// One audit row (local user, no actor) inside the caller's transaction; `summary_json` is
// compact JSON text of ids and counts.
[[nodiscard]] Status write_import_audit(db::Connection& db, const Clock& clock, std::string_view event_type,
                                        std::string_view entity_type, std::string_view entity_id,
                                        std::int64_t occurred_at, std::string_view summary_json);

}  // namespace lumapost::imports
