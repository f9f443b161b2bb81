// Schema migrations: the numbered SQL scripts built into the program and the runner that applies
// each missing one in its own transaction, recording it in `schema_migrations`.
//
// Thread-safety: the runner needs exclusive use of the connection (start-up, or a restore that
// holds the connection or works on a staged copy).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::db {

struct SchemaMigration {
  std::int64_t version;
  std::string_view name;
  std::string_view sql;  // one or more statements separated by semicolons
};

// Every built-in migration, ascending by version. The last version is the current schema version.
std::span<const SchemaMigration> built_in_migrations();

// Applies, in list order, every migration whose version has no row in `schema_migrations`.
// A failing script rolls back its own transaction and returns Migration with the detail
// "version N: <SQLite's message>"; migrations committed before it stay applied.
[[nodiscard]] Status run_migrations(Connection& connection, const Clock& clock = SystemClock::instance());
[[nodiscard]] Status run_migrations(Connection& connection, std::span<const SchemaMigration> migrations,
                                    const Clock& clock = SystemClock::instance());

}  // namespace lumapost::db
