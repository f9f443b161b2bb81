// The database_health operation: the bounded integrity check of the application's connection.
//
// Thread-safety: locks the Database mutex for the length of the check.
#pragma once

#include "domain/app_error.h"
#include "infrastructure/database/database.h"
#include "infrastructure/database/integrity.h"

namespace lumapost {

// An unhealthy database is an answer ("attention_required" with the details), not an error; only
// a failure to run the check is.
[[nodiscard]] Result<DatabaseHealth> database_health(Database& database);

}  // namespace lumapost
