// Small helpers for job tests: insert a job row with chosen columns, read one value back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "application/app_state.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::testing {

// Column values for one jobs row. The defaults give a pending backup job at priority 30 with three
// attempts allowed, created and updated at 1000, no lease and an empty JSON payload. Designated
// initializers in the tests must name fields in this declaration order.
struct JobSeed {
  std::string id;
  std::string job_type = "backup";
  std::string status = "pending";
  std::int64_t priority = 30;
  std::int64_t attempt_count = 0;
  std::int64_t max_attempts = 3;
  // Left unset, this field is stored so that the record JSON shows scheduledAt as null.
  std::optional<std::int64_t> scheduled_at = std::nullopt;
  std::int64_t created_at = 1'000;
  std::int64_t updated_at = 1'000;
  std::optional<std::string> lease_owner = std::nullopt;
  std::optional<std::int64_t> lease_until = std::nullopt;
  bool pause_requested = false;
  bool cancel_requested = false;
  std::string payload_json = "{}";
  std::int64_t progress_current = 0;
  std::int64_t progress_total = 0;
  std::optional<std::string> last_error_code = std::nullopt;
};

// Inserts one jobs row built from a seed, with workspace fixed to 'local' in the SQL. A prepare or
// insert error fails the test through ASSERT, which returns only from this helper, so the calling
// test body keeps running.
inline void insert_job(AppState& state, const JobSeed& seed) {
  auto db = state.db->lock();
  auto insert = db->prepare(
      "INSERT INTO jobs (id, workspace_id, job_type, status, priority, payload_json, progress_current, "
      "progress_total, scheduled_at, attempt_count, max_attempts, lease_until, last_error_code, created_at, "
      "updated_at, lease_owner, pause_requested, cancel_requested) "
      "VALUES (?, 'local', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  ASSERT_TRUE(insert.has_value());
  // Placeholders run 1 to 17 in the order of the column list above, skipping workspace_id; a field
  // moved in one place must move in the other.
  auto inserted = insert->bind(1, seed.id)
                      .bind(2, seed.job_type)
                      .bind(3, seed.status)
                      .bind(4, seed.priority)
                      .bind(5, seed.payload_json)
                      .bind(6, seed.progress_current)
                      .bind(7, seed.progress_total)
                      .bind(8, seed.scheduled_at)
                      .bind(9, seed.attempt_count)
                      .bind(10, seed.max_attempts)
                      .bind(11, seed.lease_until)
                      .bind(12, seed.last_error_code)
                      .bind(13, seed.created_at)
                      .bind(14, seed.updated_at)
                      .bind(15, seed.lease_owner)
                      .bind(16, seed.pause_requested)
                      .bind(17, seed.cancel_requested)
                      .run();
  ASSERT_TRUE(inserted.has_value()) << format_app_error(inserted.error());
}

// Runs test SQL (no bound values) on the state's connection.
inline void exec(AppState& state, const char* sql) {
  // The connection is locked for the whole script, and the lock is released when the helper
  // returns.
  auto db = state.db->lock();
  auto done = db->execute_script(sql);
  ASSERT_TRUE(done.has_value()) << format_app_error(done.error());
}

// Backup records "b" (queued, job "backup") and "bd" (completed, job "backup-done"), and restore
// record "r" (queued, job "restore"); the jobs must exist.
inline void insert_backup_and_restore_records(AppState& state) {
  // Runs as a single script, so the two tables are filled by one call on the state's connection.
  exec(state,
       "INSERT INTO backup_records (id, job_id, format_version, schema_version, safe_relative_path, sha256, "
       "byte_size, status, created_at) VALUES ('b', 'backup', 1, 1, 'p', '', 0, 'queued', 1),"
       "('bd', 'backup-done', 1, 1, 'p', '', 0, 'completed', 1);"
       "INSERT INTO restore_records (id, workspace_id, job_id, archive_path, staging_path, format_version, "
       "source_schema_version, status, manifest_json, created_at) "
       "VALUES ('r', 'local', 'restore', 'a', 's', 1, 1, 'queued', '{}', 1)");
}

// Column 0 of the first row of `sql` with `key` bound to ?1, as text or as a number (nullopt for
// null or no row).
template <typename T>
std::optional<T> value_of(AppState& state, const char* sql, const std::string& key) {
  auto db = state.db->lock();
  auto select = db->prepare(sql);
  // A prepare failure returns nullopt without failing the test, so malformed SQL looks the same as
  // no row.
  if (!select) return std::nullopt;
  select->bind(1, key);
  auto row = select->step();
  // Both a step error and an empty result give nullopt.
  if (!row || !*row) return std::nullopt;
  // Chosen at compile time: std::string reads the column as optional text, and any other T reads
  // it as optional int64.
  if constexpr (std::is_same_v<T, std::string>) {
    return select->column_optional_text(0);
  } else {
    return select->column_optional_int64(0);
  }
}

// Typed wrapper over value_of for text columns.
inline std::optional<std::string> text_of(AppState& state, const char* sql, const std::string& key) {
  return value_of<std::string>(state, sql, key);
}

// Typed wrapper over value_of for integer columns.
inline std::optional<std::int64_t> int_of(AppState& state, const char* sql, const std::string& key) {
  return value_of<std::int64_t>(state, sql, key);
}

}  // namespace lumapost::testing
