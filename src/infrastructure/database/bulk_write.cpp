#include "infrastructure/database/bulk_write.h"

#include <string>
#include <utility>

namespace lumapost::db {

Result<BulkWriteCheckpoints> BulkWriteCheckpoints::begin(Database& database) {
  auto db = database.lock();
  LP_TRY_STATUS(db->execute("PRAGMA wal_autocheckpoint = " + std::to_string(kBulkWriteCheckpointPages)));
  // The WAL file exists from the connection's first read on and stays while it is open.
  const std::string file = db->file_name();
  return BulkWriteCheckpoints(database, file.empty() ? FileWriteback() : FileWriteback::of(file + "-wal"));
}

BulkWriteCheckpoints::~BulkWriteCheckpoints() {
  if (database_ == nullptr) return;
  auto db = database_->lock();
  (void)db->execute(kUsualWalCheckpointPragma);
}

}  // namespace lumapost::db
