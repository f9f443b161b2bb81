#include "infrastructure/database/durable_sync.h"

namespace lumapost::db {

// Prepared afresh each time, never cached: SQLite applies `synchronous` when the PRAGMA is
// prepared, so a kept statement stepped again would leave the level as it is.
Result<DurableSync> DurableSync::raise(Connection& connection) {
  LP_TRY_STATUS(connection.execute("PRAGMA synchronous = FULL"));
  return DurableSync(connection);
}

DurableSync::~DurableSync() {
  if (connection_ != nullptr) (void)connection_->execute("PRAGMA synchronous = NORMAL");
}

}  // namespace lumapost::db
