// Spaced WAL checkpoints for a long write made of many small commits (the contact import's
// batches): while a BulkWriteCheckpoints is alive the connection checkpoints its WAL only once it
// holds kBulkWriteCheckpointPages pages instead of the usual 1,000. Each checkpoint copies every
// page the WAL holds into the database file and syncs both files; a batch of 200 contacts
// dirties about that many index pages, so at the usual spacing nearly every commit paid a full
// checkpoint. Durability is unchanged (`synchronous` stays as it is); the WAL file grows to
// about 40 MB meanwhile and is checkpointed at the first commit after the scope ends.
//
// At `synchronous = NORMAL` a commit only appends to the WAL; its pages reach the device when the
// next checkpoint syncs the WAL, and that sync then waits for the whole 40 MB on the writer's
// thread. after_commit() starts the kernel's writeback of the new WAL pages at once instead, so
// the device writes them while the next commit is built and the checkpoint's sync finds little
// left. What is durable when does not change.
//
//   LP_TRY(auto spaced, db::BulkWriteCheckpoints::begin(database));   // takes and releases the lock
//   ... each commit ...  spaced.after_commit();
//
// Thread-safety: begin() and the destructor each take the database lock themselves: REQUIRES the
// calling thread not to hold it then. after_commit() needs no lock.
#pragma once

#include "domain/app_error.h"
#include "infrastructure/database/database.h"
#include "platform/file_writeback.h"

namespace lumapost::db {

inline constexpr int kBulkWriteCheckpointPages = 10'000;
// The spacing every connection opens with.
inline constexpr char kUsualWalCheckpointPragma[] = "PRAGMA wal_autocheckpoint = 1000";

class [[nodiscard]] BulkWriteCheckpoints {
 public:
  [[nodiscard]] static Result<BulkWriteCheckpoints> begin(Database& database);
  BulkWriteCheckpoints(BulkWriteCheckpoints&& other) noexcept
      : database_(other.database_), wal_(std::move(other.wal_)) {
    other.database_ = nullptr;
  }
  BulkWriteCheckpoints& operator=(BulkWriteCheckpoints&&) = delete;
  BulkWriteCheckpoints(const BulkWriteCheckpoints&) = delete;
  BulkWriteCheckpoints& operator=(const BulkWriteCheckpoints&) = delete;
  // Back to the usual spacing; a failure leaves checkpoints spaced, never data at risk.
  ~BulkWriteCheckpoints();

  // Starts writing the WAL pages committed so far to the device, without waiting; does nothing
  // for an in-memory database or off Linux.
  void after_commit() const { wal_.start(); }
  // Whether after_commit() reaches the WAL file (false in memory or when it could not be opened).
  bool writes_back_wal() const { return wal_.is_open(); }

 private:
  BulkWriteCheckpoints(Database& database, FileWriteback wal) : database_(&database), wal_(std::move(wal)) {}
  Database* database_;
  FileWriteback wal_;
};

}  // namespace lumapost::db
