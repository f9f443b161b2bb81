// The schema version a fresh database reaches, and the health reply that names it. Reply tests use
// these, so a new migration changes the one test that pins the migration list, not every reply test.
#pragma once

#include <cstdint>
#include <string>

#include "infrastructure/database/migrations.h"

namespace lumapost::testing {

inline std::int64_t current_schema_version() { return db::built_in_migrations().back().version; }

// `database_health` of a fresh, healthy database, in the reply's key order.
inline std::string healthy_database_reply() {
  return R"({"status":"healthy","schemaVersion":)" + std::to_string(current_schema_version()) +
         R"(,"integrity":"ok","foreignKeyViolations":0})";
}

}  // namespace lumapost::testing
