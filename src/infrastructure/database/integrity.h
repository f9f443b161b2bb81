// The bounded integrity check of the database: the schema version, the first line of SQLite's
// quick check and the number of foreign-key violations. It only reads.
//
// Thread-safety: the caller holds the connection (the Database mutex).
#pragma once

#include <cstdint>
#include <string>

#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost {

struct DatabaseHealth {
  std::string status;  // "healthy" or "attention_required"
  std::int64_t schema_version = 0;
  std::string integrity;  // first row of PRAGMA quick_check; "ok" when nothing is wrong
  std::int64_t foreign_key_violations = 0;

  bool operator==(const DatabaseHealth&) const = default;
};

inline constexpr const char* kHealthy = "healthy";
inline constexpr const char* kAttentionRequired = "attention_required";

[[nodiscard]] Result<DatabaseHealth> check_database_integrity(db::Connection& connection);

}  // namespace lumapost
