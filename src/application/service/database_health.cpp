/*
 * Runs the integrity check on the locked connection, holding the lock until the check returns.
 */
#include "application/service/database_health.h"

namespace lumapost {

Result<DatabaseHealth> database_health(Database& database) {
  auto connection = database.lock();
  return check_database_integrity(*connection);
}

}  // namespace lumapost
