// DatabaseHealth and the bounded check that produces it: SQLite's quick check (first row only)
// and the foreign-key check count.
//
// TODO(#3): interim copy for the recovery run; the database layer's own check replaces it.
//
// Thread-safety: the caller holds the database lock.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost {

struct DatabaseHealth {
  std::string status;  // "healthy" or "attention_required"
  std::int64_t schema_version = 0;
  std::string integrity;  // first row of the quick check, "ok" when sound
  std::int64_t foreign_key_violations = 0;

  bool operator==(const DatabaseHealth&) const = default;
};

// "healthy" exactly when the quick check says "ok" and there is no foreign-key violation.
std::string database_health_status(const std::string& integrity, std::int64_t foreign_key_violations);

[[nodiscard]] Result<DatabaseHealth> check_database_integrity(db::Connection& connection);

// {"status","schemaVersion","integrity","foreignKeyViolations"}, in that order.
nlohmann::ordered_json database_health_json(const DatabaseHealth& health);

}  // namespace lumapost
