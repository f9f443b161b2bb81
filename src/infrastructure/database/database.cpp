#include "infrastructure/database/database.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "domain/clock.h"
#include "infrastructure/database/bulk_write.h"
#include "infrastructure/database/default_rows.h"
#include "infrastructure/database/integrity.h"
#include "infrastructure/database/migrations.h"

namespace lumapost {

#ifndef NDEBUG
void Database::check_not_held() const {
  if (owner_.load() != std::this_thread::get_id()) return;
  std::fputs("Database::lock: the calling thread already holds the database lock (self-deadlock)\n", stderr);
  std::abort();
}
#endif

namespace {

// temp_store = MEMORY: a write statement inside a long transaction (an import pass updating
// 100,000 rows) keeps a statement journal of the pages it changes; once one statement outgrows
// SQLite's in-memory allowance the journal moves to a temporary file for the rest of the
// transaction, and every later row update then pays two writes per journalled page. Held in
// memory the journal is emptied after each statement instead (and a full disk cannot fail it).
constexpr std::array<std::string_view, 6> kConnectionPragmas{
    "PRAGMA foreign_keys = ON",
    "PRAGMA busy_timeout = 5000",
    "PRAGMA synchronous = NORMAL",
    "PRAGMA journal_mode = WAL",
    db::kUsualWalCheckpointPragma,
    "PRAGMA temp_store = MEMORY",
};

Status create_parent_folder(const std::filesystem::path& path) {
  const std::filesystem::path parent = path.parent_path();
  if (parent.empty()) return {};
  std::error_code error;
  std::filesystem::create_directories(parent, error);
  if (error) return fail(AppError::from_filesystem(error, "create the database folder"));
  return {};
}

// SQLite takes an empty file for a new database, but this program only ever leaves a database
// it created with its schema in it: an empty one that is already there has lost its contents
// (a failed copy, a truncation), and taking it as new would hide that behind an empty app.
Status refuse_empty_file(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error || size != 0) return {};  // absent (created below) or not empty: the open decides
  constexpr int kSqliteNotADatabase = 26;
  return fail(AppError::from_database(DatabaseError{
      kSqliteNotADatabase, "the database file " + path.string() +
                               " is empty (0 bytes) and was not created by this start-up; it is left as it is"}));
}

// The connection with its settings. SQLite keeps a WAL database's shared index in a `-shm` file
// that it must create and fill on the first read after a clean shutdown, so on a full disk even
// reading fails. Exclusive locking before the first read keeps that index in memory instead: the
// data stays readable, and only writes fail as storage full. This process is the only one that
// opens the file (the data folder lock), so holding it exclusively costs nothing else.
Result<std::unique_ptr<db::Connection>> open_connection(const std::filesystem::path& path) {
  LP_TRY(auto connection, db::Connection::open(path.string()));
  Status set = {};
  for (std::string_view pragma : kConnectionPragmas) {
    set = connection->execute(pragma);
    if (!set) break;
  }
  if (set) return connection;
  if (set.error().kind() != ErrorKind::kDatabaseFull) return std::unexpected(std::move(set).error());
  connection.reset();
  LP_TRY(connection, db::Connection::open(path.string()));
  LP_TRY_STATUS(connection->execute("PRAGMA locking_mode = EXCLUSIVE"));
  for (std::string_view pragma : kConnectionPragmas) LP_TRY_STATUS(connection->execute(pragma));
  return connection;
}

}  // namespace

Result<std::unique_ptr<Database>> open_database(const std::filesystem::path& path, const Clock& clock) {
  if (path != ":memory:") {
    LP_TRY_STATUS(create_parent_folder(path));
    LP_TRY_STATUS(refuse_empty_file(path));
  }
  LP_TRY(auto connection, open_connection(path));
  LP_TRY_STATUS(db::run_migrations(*connection, clock));
  const std::int64_t now = clock.now_ms();
  LP_TRY_STATUS(db::write_default_rows(*connection, now));
  LP_TRY(const DatabaseHealth health, check_database_integrity(*connection));
  if (health.status != kHealthy) {
    return fail(AppError::integrity_failed("the local database failed its bounded startup integrity check"));
  }
  return std::make_unique<Database>(std::move(connection));
}

}  // namespace lumapost
