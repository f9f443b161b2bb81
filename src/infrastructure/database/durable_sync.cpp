#include "infrastructure/database/durable_sync.h"

namespace lumapost::db {

Result<DurableSync> DurableSync::raise(Connection& connection) {
  LP_TRY_STATUS(connection.execute("PRAGMA synchronous = FULL"));
  return DurableSync(connection);
}

DurableSync::~DurableSync() {
  if (connection_ != nullptr) (void)connection_->execute("PRAGMA synchronous = NORMAL");
}

}  // namespace lumapost::db
