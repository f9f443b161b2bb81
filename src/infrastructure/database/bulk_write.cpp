#include "infrastructure/database/bulk_write.h"

#include <string>

namespace lumapost::db {

Result<BulkWriteCheckpoints> BulkWriteCheckpoints::begin(Database& database) {
  auto db = database.lock();
  LP_TRY_STATUS(db->execute("PRAGMA wal_autocheckpoint = " + std::to_string(kBulkWriteCheckpointPages)));
  return BulkWriteCheckpoints(database);
}

BulkWriteCheckpoints::~BulkWriteCheckpoints() {
  if (database_ == nullptr) return;
  auto db = database_->lock();
  (void)db->execute(kUsualWalCheckpointPragma);
}

}  // namespace lumapost::db
