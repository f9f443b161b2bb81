/*
 * Runs a three-query health check on the open connection. It reads the highest applied migration
 * (0 when none), the first line of SQLite's quick check and the number of foreign-key violations.
 * The verdict is derived from the last two, and the result can be written as ordered JSON.
 */
#include "application/recovery/database_health.h"

namespace lumapost {

std::string database_health_status(const std::string& integrity, std::int64_t foreign_key_violations) {
  // Exact string match. Any other quick-check text, such as a first error line, or even one
  // violation gives "attention_required".
  return integrity == "ok" && foreign_key_violations == 0 ? "healthy" : "attention_required";
}

Result<DatabaseHealth> check_database_integrity(db::Connection& connection) {
  DatabaseHealth health;
  {
    LP_TRY(auto version, connection.prepare("SELECT coalesce(max(version),0) FROM schema_migrations"));
    LP_TRY_STATUS(version.step_row());
    health.schema_version = version.column_int64(0);
  }
  {
    // Only the first row is read: that bounds the check on a badly damaged file.
    LP_TRY(auto quick, connection.prepare("PRAGMA quick_check"));
    LP_TRY_STATUS(quick.step_row());
    health.integrity = quick.column_text(0);
  }
  {
    LP_TRY(auto fk, connection.prepare("SELECT count(*) FROM pragma_foreign_key_check"));
    LP_TRY_STATUS(fk.step_row());
    health.foreign_key_violations = fk.column_int64(0);
  }
  health.status = database_health_status(health.integrity, health.foreign_key_violations);
  return health;
}

nlohmann::ordered_json database_health_json(const DatabaseHealth& health) {
  return {{"status", health.status},
          {"schemaVersion", health.schema_version},
          {"integrity", health.integrity},
          {"foreignKeyViolations", health.foreign_key_violations}};
}

}  // namespace lumapost
