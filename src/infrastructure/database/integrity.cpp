/*
 * Reads three facts about the database and grades them: the highest recorded migration version,
 * the first row of SQLite's quick check and the number of foreign-key violations. Any read that
 * fails, or that yields no row, ends the check with that error.
 */
#include "infrastructure/database/integrity.h"

namespace lumapost {
namespace {

Result<std::int64_t> single_integer(db::Connection& connection, std::string_view sql) {
  LP_TRY(db::Statement query, connection.prepare(sql));
  LP_TRY_STATUS(query.step_row());
  return query.column_int64(0);
}

}  // namespace

Result<DatabaseHealth> check_database_integrity(db::Connection& connection) {
  DatabaseHealth health;
  // coalesce turns an empty schema_migrations table into version 0 rather than NULL.
  LP_TRY(health.schema_version,
         single_integer(connection, "SELECT coalesce(max(version), 0) FROM schema_migrations"));
  {
    // Only the first row is read: the check stays bounded however many problems there are.
    LP_TRY(db::Statement quick_check, connection.prepare("PRAGMA quick_check"));
    LP_TRY_STATUS(quick_check.step_row());
    health.integrity = quick_check.column_text(0);
  }
  LP_TRY(health.foreign_key_violations, single_integer(connection, "SELECT count(*) FROM pragma_foreign_key_check"));
  // Both conditions are needed: a quick check of "ok" with 2 violations still gives
  // attention_required.
  const bool healthy = health.integrity == "ok" && health.foreign_key_violations == 0;
  health.status = healthy ? kHealthy : kAttentionRequired;
  return health;
}

}  // namespace lumapost
