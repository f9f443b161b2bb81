// A fixture for the consent operations: the test application with one live account
// ("account-1"), an archived one ("account-old"), a contact "c1" owning +60123456789 for every
// account, a sync pass that counts its runs, and readers for the rows the operations write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fakes/fake_contact_sync_pass.h"
#include "support/seed_rows.h"
#include "support/test_app.h"

namespace lumapost::testing {

inline constexpr char kOwnedNumber[] = "+60123456789";

class ConsentTest : public TestAppFixture {
 protected:
  void SetUp() override {
    exec(seed_account_sql() + seed_account_sql("account-old", "connected", "5"));
    add_contact("c1");
    add_phone("c1", kOwnedNumber);
  }

  Database& database() { return *state_.db; }

  // A contact of 'local'; `archived_at` and `deleted_at` are SQL.
  void add_contact(const std::string& id, const std::string& archived_at = "NULL",
                   const std::string& deleted_at = "NULL") {
    exec(seed_contact_sql(id, archived_at, deleted_at));
  }

  // A phone identifier stored as the contacts module stores it; `account_id` empty: every account.
  void add_phone(const std::string& contact_id, const std::string& number, const std::string& account_id = "") {
    exec("INSERT INTO contact_identifiers (id, contact_id, account_id, identifier_type, raw_value, normalized_value, "
         "is_primary, created_at) VALUES ('" + contact_id + number + account_id + "', '" + contact_id + "', " +
         quoted_or_null(account_id) + ", 'phone', '" + number + "', '" + number + "', 1, 1);");
  }

  // The consent audit rows, oldest first, as "event type|entity type|entity id|summary|at".
  std::vector<std::string> audit_rows() {
    return texts(
        "SELECT event_type || '|' || entity_type || '|' || entity_id || '|' || summary_json_redacted || '|' || "
        "occurred_at FROM audit_events WHERE event_category = 'consent' ORDER BY rowid");
  }

  std::string audit_row(const std::string& event_type, const std::string& entity_id, std::int64_t at) {
    return event_type + "|consent|" + entity_id + "|{}|" + std::to_string(at);
  }

  // Every row of the consent tables, for "nothing was written" checks.
  std::int64_t written_rows() {
    return count("SELECT (SELECT count(*) FROM consent_records) + (SELECT count(*) FROM suppression_entries) + "
                 "(SELECT count(*) FROM suppression_reversals) + (SELECT count(*) FROM audit_events) + "
                 "(SELECT count(*) FROM contacts WHERE updated_at <> 1)");
  }

  FakeContactSyncPass sync_;
};

}  // namespace lumapost::testing
