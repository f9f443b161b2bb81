// Database: the process's only connection to lumapost.db, behind a mutex.
//
// Every database access of commands, services and the worker locks it for the length of its
// work:   auto db = state.db->lock();  db->prepare(...)
// Never hold it while waiting on the network, a handler or the user.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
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
    Locked(Locked&&) noexcept = default;
    Locked& operator=(Locked&& other) noexcept {
      if (this == &other) return *this;
      if (lock_.owns_lock()) owner_->release_owner();
      lock_ = std::move(other.lock_);
      owner_ = other.owner_;
      connection_ = other.connection_;
      return *this;
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    ~Locked() {
      if (lock_.owns_lock()) owner_->release_owner();
    }

    db::Connection* operator->() const { return connection_; }
    db::Connection& operator*() const { return *connection_; }

   private:
    friend class Database;
    Locked(std::unique_lock<std::mutex> lock, Database* owner)
        : lock_(std::move(lock)), owner_(owner), connection_(owner->connection_.get()) {}
    std::unique_lock<std::mutex> lock_;
    Database* owner_;
    db::Connection* connection_;
  };

  // REQUIRES: the calling thread does not hold the lock already: the mutex is not re-entrant, and
  // a second lock() on the same thread would wait forever. Debug builds abort instead, naming the
  // fault, so a self-deadlock fails its test at once.
  Locked lock() {
    check_not_held();
    std::unique_lock held(mutex_);
    claim_owner();
    return Locked(std::move(held), this);
  }
  // The lock if it is free at once, else none; never waits. REQUIRES: the calling thread does not
  // hold it already (checked in debug builds as for lock()).
  std::optional<Locked> try_lock() {
    check_not_held();
    std::unique_lock held(mutex_, std::try_to_lock);
    if (!held.owns_lock()) return std::nullopt;
    claim_owner();
    return Locked(std::move(held), this);
  }

 private:
#ifndef NDEBUG
  void check_not_held() const;
  void claim_owner() { owner_.store(std::this_thread::get_id()); }
  void release_owner() { owner_.store(std::thread::id{}); }
  // The thread that holds the mutex, for the re-entry check only.
  std::atomic<std::thread::id> owner_{};
#else
  void check_not_held() const {}
  void claim_owner() {}
  void release_owner() {}
#endif

  std::mutex mutex_;
  std::unique_ptr<db::Connection> connection_;
};

// Opens `path` with the connection settings, runs the migrations, writes the default rows and
// runs the bounded start-up integrity check. ":memory:" gives a private migrated database. An
// existing empty file is refused (DATABASE_INTEGRITY_FAILED, "database is corrupt or is not a
// database") and left untouched: only a file this call creates may start empty.
[[nodiscard]] Result<std::unique_ptr<Database>> open_database(const std::filesystem::path& path, const Clock& clock);

}  // namespace lumapost
