// Spaced WAL checkpoints for a long write made of many small commits (the contact import's
// batches): while a BulkWriteCheckpoints is alive the connection checkpoints its WAL only once it
// holds kBulkWriteCheckpointPages pages instead of the usual 1,000. Each checkpoint copies every
// page the WAL holds into the database file and syncs both files; a batch of 200 contacts
// dirties about that many index pages, so at the usual spacing nearly every commit paid a full
// checkpoint. Durability is unchanged (`synchronous` stays as it is); the WAL file grows to
// about 40 MB meanwhile and is checkpointed at the first commit after the scope ends.
//
//   LP_TRY(auto spaced, db::BulkWriteCheckpoints::begin(database));   // takes and releases the lock
//
// Thread-safety: begin() and the destructor each take the database lock themselves: REQUIRES the
// calling thread not to hold it then.
#pragma once

#include "domain/app_error.h"
#include "infrastructure/database/database.h"

namespace lumapost::db {

inline constexpr int kBulkWriteCheckpointPages = 10'000;
// The spacing every connection opens with.
inline constexpr char kUsualWalCheckpointPragma[] = "PRAGMA wal_autocheckpoint = 1000";

class [[nodiscard]] BulkWriteCheckpoints {
 public:
  [[nodiscard]] static Result<BulkWriteCheckpoints> begin(Database& database);
  BulkWriteCheckpoints(BulkWriteCheckpoints&& other) noexcept : database_(other.database_) {
    other.database_ = nullptr;
  }
  BulkWriteCheckpoints& operator=(BulkWriteCheckpoints&&) = delete;
  BulkWriteCheckpoints(const BulkWriteCheckpoints&) = delete;
  BulkWriteCheckpoints& operator=(const BulkWriteCheckpoints&) = delete;
  // Back to the usual spacing; a failure leaves checkpoints spaced, never data at risk.
  ~BulkWriteCheckpoints();

 private:
  explicit BulkWriteCheckpoints(Database& database) : database_(&database) {}
  Database* database_;
};

}  // namespace lumapost::db
