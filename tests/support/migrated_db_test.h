// A GoogleTest fixture base over MigratedConnection, for suites whose code takes a db::Connection&
// and a Clock: a fake clock, the connection, and helpers that run set-up SQL and read values and
// the audit trail back.
//
//   class Tags : public MigratedDbTest {};
//   TEST_F(Tags, SaveStoresTheRow) {
//     exec(seed_contact_sql("c1"));
//     ASSERT_THAT(save_tag(*db_, input, clock_), IsOk());
//     EXPECT_EQ(count("SELECT count(*) FROM tags"), 1);
//   }
//
// Thread-safety: single-threaded tests only, as MigratedConnection.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fakes/fake_clock.h"
#include "support/migrated_connection.h"

namespace lumapost::testing {

// One row of audit_events as the audit tests compare it.
struct AuditRow {
  std::string event_type;
  std::string entity_type;
  std::string entity_id;
  std::string summary;  // summary_json_redacted
  std::int64_t occurred_at = 0;

  bool operator==(const AuditRow&) const = default;
  friend std::ostream& operator<<(std::ostream& os, const AuditRow& r) {
    return os << r.event_type << " " << r.entity_type << " " << r.entity_id << " " << r.summary << " @"
              << r.occurred_at;
  }
};

class MigratedDbTest : public ::testing::Test {
 protected:
  // Runs set-up SQL of the test (constant text, several statements allowed); a failure fails the
  // test naming the error and the SQL.
  void exec(const std::string& sql) {
    auto done = db_->execute_script(sql);
    ASSERT_TRUE(done.has_value()) << format_app_error(done.error()) << "\n" << sql;
  }

  // The first column of the query's first row as a number; -1 (and a failure) where the query
  // does not prepare, and -1 where it has no row.
  std::int64_t count(const std::string& sql) {
    auto query = db_->prepare(sql);
    EXPECT_TRUE(query.has_value()) << sql;
    if (!query || !query->step_row()) return -1;
    return query->column_int64(0);
  }

  // The first column of every row, as text ("<null>" for NULL).
  std::vector<std::string> column(const std::string& sql) {
    std::vector<std::string> out;
    auto query = db_->prepare(sql);
    EXPECT_TRUE(query.has_value()) << sql;
    if (!query) return out;
    for (;;) {
      auto row = query->step();
      EXPECT_TRUE(row.has_value()) << sql;
      if (!row || !*row) return out;
      out.push_back(query->is_null(0) ? "<null>" : query->column_text(0));
    }
  }

  // Every audit row, oldest first.
  std::vector<AuditRow> audit_rows() {
    std::vector<AuditRow> rows;
    auto query = db_->prepare(
        "SELECT event_type, entity_type, entity_id, summary_json_redacted, occurred_at FROM audit_events "
        "ORDER BY rowid");
    EXPECT_TRUE(query.has_value());
    if (!query) return rows;
    for (;;) {
      auto row = query->step();
      EXPECT_TRUE(row.has_value());
      if (!row || !*row) return rows;
      rows.push_back({query->column_text(0), query->column_text(1), query->column_text(2), query->column_text(3),
                      query->column_int64(4)});
    }
  }

  FakeClock clock_;
  MigratedConnection db_{clock_};
};

}  // namespace lumapost::testing
