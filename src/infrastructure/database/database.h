// Database: the process's only connection to lumapost.db, behind a first-come, first-served lock.
//
// Every database access of commands, services and the worker locks it for the length of its
// work:   auto db = state.db->lock();  db->prepare(...)
// Never hold it while waiting on the network, a handler or the user.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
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
    Locked(Locked&& other) noexcept
        : owner_(std::exchange(other.owner_, nullptr)), connection_(other.connection_) {}
    Locked& operator=(Locked&& other) noexcept {
      if (this == &other) return *this;
      if (owner_ != nullptr) owner_->unlock();
      owner_ = std::exchange(other.owner_, nullptr);
      connection_ = other.connection_;
      return *this;
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    ~Locked() {
      if (owner_ != nullptr) owner_->unlock();
    }

    db::Connection* operator->() const { return connection_; }
    db::Connection& operator*() const { return *connection_; }

   private:
    friend class Database;
    explicit Locked(Database* owner) : owner_(owner), connection_(owner->connection_.get()) {}
    Database* owner_;  // none once moved from
    db::Connection* connection_;
  };

  // Waits its turn: the lock is handed over in the order it was asked for, so a thread that
  // releases it and asks again at once (the import job between batches) queues behind the
  // commands already waiting instead of taking it straight back.
  // REQUIRES: the calling thread does not hold the lock already: it is not re-entrant, and a
  // second lock() on the same thread would wait forever. Debug builds abort instead, naming the
  // fault, so a self-deadlock fails its test at once.
  Locked lock() {
    check_not_held();
    std::unique_lock state(state_mutex_);
    const std::uint64_t ticket = next_ticket_++;
    turn_.wait(state, [&] { return now_serving_ == ticket; });
    claim_owner();
    return Locked(this);
  }
  // The lock if it is free and nobody waits for it, else none; never waits. REQUIRES: the
  // calling thread does not hold it already (checked in debug builds as for lock()).
  std::optional<Locked> try_lock() {
    check_not_held();
    std::lock_guard state(state_mutex_);
    if (now_serving_ != next_ticket_) return std::nullopt;
    ++next_ticket_;
    claim_owner();
    return Locked(this);
  }

  // Callers waiting in lock() behind the holder.
  std::uint64_t waiting_for_testing() {
    std::lock_guard state(state_mutex_);
    return next_ticket_ - now_serving_ - (next_ticket_ > now_serving_ ? 1 : 0);
  }

 private:
  void unlock() {
    release_owner();
    {
      std::lock_guard state(state_mutex_);
      ++now_serving_;
    }
    turn_.notify_all();
  }
#ifndef NDEBUG
  void check_not_held() const;
  void claim_owner() { owner_.store(std::this_thread::get_id()); }
  void release_owner() { owner_.store(std::thread::id{}); }
  // The thread that holds the lock, for the re-entry check only.
  std::atomic<std::thread::id> owner_{};
#else
  void check_not_held() const {}
  void claim_owner() {}
  void release_owner() {}
#endif

  // A ticket lock: each caller takes the next ticket and holds the lock while its ticket is
  // served. Both counters are guarded by state_mutex_.
  std::mutex state_mutex_;
  std::condition_variable turn_;
  std::uint64_t next_ticket_ = 0;
  std::uint64_t now_serving_ = 0;
  std::unique_ptr<db::Connection> connection_;
};

// Opens `path` with the connection settings, runs the migrations, writes the default rows and
// runs the bounded start-up integrity check. ":memory:" gives a private migrated database. An
// existing empty file is refused (DATABASE_INTEGRITY_FAILED, "database is corrupt or is not a
// database") and left untouched: only a file this call creates may start empty.
[[nodiscard]] Result<std::unique_ptr<Database>> open_database(const std::filesystem::path& path, const Clock& clock);

}  // namespace lumapost
