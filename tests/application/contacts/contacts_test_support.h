// A fixture over the migrated database with helpers to make contacts and to read back the search
// index and the audit trail.
#pragma once

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/contacts/contacts_service.h"
#include "fakes/fake_clock.h"
#include "support/migrated_connection.h"

namespace lumapost::testing {

inline contacts::CreateContactInput contact_input(std::string first, std::string last,
                                                  std::optional<std::string> phone = std::nullopt,
                                                  std::optional<std::string> email = std::nullopt) {
  contacts::CreateContactInput input;
  input.first_name = std::move(first);
  input.last_name = std::move(last);
  input.phone = std::move(phone);
  input.email = std::move(email);
  return input;
}

// Every test gets its own clock and migrated connection. db_ is built from clock_, so clock_ must
// stay declared above db_, because members are initialized in declaration order.
class ContactsDbTest : public ::testing::Test {
 protected:
  // Creates a contact through the real service and records a failure without stopping the test.
  contacts::ContactRecord create(const contacts::CreateContactInput& input) {
    auto created = contacts::create_contact(*db_, input, clock_);
    EXPECT_TRUE(created.has_value()) << (created ? "" : format_app_error(created.error()));
    // Moves the clock 1000 ms after each creation. Any later write stamps a later time than this
    // contact's creation, which lets tests tell "unchanged" from "rewritten" by updated_at.
    clock_.advance(1000);
    // On failure an empty record comes back, so the caller keeps running after the recorded
    // failure.
    return created ? *created : contacts::ContactRecord{};
  }

  // Returns the first column of every row as text. It stops at the end of the rows or at the first
  // step error.
  std::vector<std::string> column(const std::string& sql) {
    std::vector<std::string> out;
    auto query = db_->prepare(sql);
    EXPECT_TRUE(query.has_value());
    for (;;) {
      auto row = query->step();
      EXPECT_TRUE(row.has_value());
      // step gives an error, or false once no row is left, and either ends the loop.
      if (!row || !*row) return out;
      out.push_back(query->column_text(0));
    }
  }

  // The contact ids that search_index holds.
  std::set<std::string> indexed_ids() {
    // A set drops order and duplicates, so tests compare only which ids are indexed.
    const auto ids = column("SELECT entity_id FROM search_index WHERE entity_type = 'contact'");
    return {ids.begin(), ids.end()};
  }

  // Ordering by rowid gives the events in the order they were written.
  std::vector<std::string> audit_types() {
    return column("SELECT event_type FROM audit_events ORDER BY rowid");
  }

  // Runs a whole SQL script; ASSERT_TRUE returns from this helper only.
  void exec(const std::string& sql) {
    auto done = db_->execute_script(sql);
    ASSERT_TRUE(done.has_value()) << format_app_error(done.error());
  }

  FakeClock clock_;
  MigratedConnection db_{clock_};
};

}  // namespace lumapost::testing
