// Database: the process's only connection to lumapost.db, behind a mutex.
//
// Every database access of commands, services and the worker locks it for the length of its
// work:   auto db = state.db->lock();  db->prepare(...)
// Never hold it while waiting on the network, a handler or the user.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost {

class Clock;

class Database {
 public:
  explicit Database(std::unique_ptr<db::Connection> connection) : connection_(std::move(connection)) {}
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // A held lock with access to the connection.
  class Locked {
   public:
    db::Connection* operator->() const { return connection_; }
    db::Connection& operator*() const { return *connection_; }

   private:
    friend class Database;
    Locked(std::unique_lock<std::mutex> lock, db::Connection* c) : lock_(std::move(lock)), connection_(c) {}
    std::unique_lock<std::mutex> lock_;
    db::Connection* connection_;
  };

  Locked lock() { return Locked(std::unique_lock(mutex_), connection_.get()); }
  // The lock if it is free at once, else none; never waits. REQUIRES: the calling thread does not
  // hold it already (the mutex is not re-entrant).
  std::optional<Locked> try_lock() {
    std::unique_lock held(mutex_, std::try_to_lock);
    if (!held.owns_lock()) return std::nullopt;
    return Locked(std::move(held), connection_.get());
  }

 private:
  std::mutex mutex_;
  std::unique_ptr<db::Connection> connection_;
};

// Opens `path` with the connection settings, runs the migrations, writes the default rows and
// runs the bounded start-up integrity check. ":memory:" gives a private migrated database. An
// existing empty file is refused (DATABASE_INTEGRITY_FAILED, "database is corrupt or is not a
// database") and left untouched: only a file this call creates may start empty.
[[nodiscard]] Result<std::unique_ptr<Database>> open_database(const std::filesystem::path& path, const Clock& clock);

}  // namespace lumapost
