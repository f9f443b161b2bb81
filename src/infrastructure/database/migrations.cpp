/*
 * Brings a database up to the built-in schema. The runner first makes sure the bookkeeping table
 * exists. Then, for each migration in list order, it asks whether that version is recorded. If it
 * is not, it runs the script and records the version, name and clock time in one transaction.
 * Because a script and its record commit together, a failure leaves neither behind, and the next
 * run starts again at that version.
 */
#include "infrastructure/database/migrations.h"

#include <string>

namespace lumapost::db {
namespace {

constexpr std::string_view kCreateMigrationTable =
    "CREATE TABLE IF NOT EXISTS schema_migrations ("
    " version INTEGER PRIMARY KEY, name TEXT NOT NULL, applied_at INTEGER NOT NULL)";

Result<bool> is_applied(Connection& connection, std::int64_t version) {
  LP_TRY(Statement query, connection.prepare("SELECT EXISTS(SELECT 1 FROM schema_migrations WHERE version = ?1)"));
  query.bind(1, version);
  LP_TRY_STATUS(query.step_row());
  return query.column_int64(0) != 0;
}

Status apply(Connection& connection, const SchemaMigration& migration, const Clock& clock) {
  LP_TRY(Transaction transaction, Transaction::begin(connection));
  if (auto applied = connection.execute_script(migration.sql); !applied) {
    // The detail is built before returning, while SQLite's message still describes the script
    // rather than the rollback that the transaction's destructor runs afterwards.
    std::string detail = "version " + std::to_string(migration.version) + ": " + connection.last_error_message();
    return fail(AppError::migration(std::move(detail)));  // the transaction's destructor rolls back
  }
  LP_TRY(Statement record,
         connection.prepare("INSERT INTO schema_migrations (version, name, applied_at) VALUES (?1, ?2, ?3)"));
  record.bind(1, migration.version).bind(2, migration.name).bind(3, clock.now_ms());
  LP_TRY_STATUS(record.run());
  return transaction.commit();
}

}  // namespace

Status run_migrations(Connection& connection, const Clock& clock) {
  return run_migrations(connection, built_in_migrations(), clock);
}

Status run_migrations(Connection& connection, std::span<const SchemaMigration> migrations, const Clock& clock) {
  // IF NOT EXISTS makes this a no-op on every run after the first.
  LP_TRY_STATUS(connection.execute(kCreateMigrationTable));
  for (const SchemaMigration& migration : migrations) {
    LP_TRY(const bool applied, is_applied(connection, migration.version));
    // Skipping by recorded version rather than by position means only missing versions run, even
    // when earlier ones were applied out of order.
    if (applied) continue;
    LP_TRY_STATUS(apply(connection, migration, clock));
  }
  return {};
}

}  // namespace lumapost::db
