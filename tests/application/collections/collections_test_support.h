// A fixture over the migrated database for the tag, membership and lead-source tests: contacts
// and phone rows seeded by SQL, and readers for single values, columns and the audit trail.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "fakes/fake_clock.h"
#include "support/migrated_connection.h"
#include "support/seed_rows.h"
#include "support/text_builders.h"

namespace lumapost::testing {

struct CollectionAuditRow {
  std::string event_type;
  std::string entity_type;
  std::string entity_id;
  std::string summary;
  std::int64_t occurred_at = 0;

  bool operator==(const CollectionAuditRow&) const = default;
  friend std::ostream& operator<<(std::ostream& os, const CollectionAuditRow& r) {
    return os << r.event_type << " " << r.entity_type << " " << r.entity_id << " " << r.summary << " @"
              << r.occurred_at;
  }
};

class CollectionsDbTest : public ::testing::Test {
 protected:
  void exec(const std::string& sql) {
    auto done = db_->execute_script(sql);
    ASSERT_TRUE(done.has_value()) << format_app_error(done.error()) << "\n" << sql;
  }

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

  std::int64_t number(const std::string& sql) {
    auto query = db_->prepare(sql);
    EXPECT_TRUE(query.has_value()) << sql;
    if (!query || !query->step_row()) return -1;
    return query->column_int64(0);
  }

  std::vector<CollectionAuditRow> audit_rows() {
    std::vector<CollectionAuditRow> out;
    auto query = db_->prepare(
        "SELECT event_type, entity_type, entity_id, summary_json_redacted, occurred_at FROM audit_events "
        "ORDER BY rowid");
    EXPECT_TRUE(query.has_value());
    while (query && query->step().value_or(false)) {
      out.push_back({query->column_text(0), query->column_text(1), query->column_text(2), query->column_text(3),
                     query->column_int64(4)});
    }
    return out;
  }

  // A contact `id` named `name`; `archived_at` and `deleted_at` are SQL.
  void add_contact(const std::string& id, const std::string& name, const std::string& archived_at = "NULL",
                   const std::string& deleted_at = "NULL") {
    exec(seed_contact_sql(id, archived_at, deleted_at) + "UPDATE contacts SET display_name = '" + name +
         "' WHERE id = '" + id + "';");
  }

  void add_phone(const std::string& contact_id, const std::string& raw, bool primary, std::int64_t created_at) {
    exec("INSERT INTO contact_identifiers (id, contact_id, account_id, identifier_type, raw_value, normalized_value, "
         "is_primary, created_at) VALUES ('" + contact_id + raw + "', '" + contact_id + "', NULL, 'phone', '" + raw +
         "', '" + raw + "', " + (primary ? "1" : "0") + ", " + std::to_string(created_at) + ");");
  }

  FakeClock clock_;
  MigratedConnection db_{clock_};
};

}  // namespace lumapost::testing
