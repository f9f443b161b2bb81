// A migrated database with account-1 and its usable template-1 ("Birthday wishes", ms), and a
// valid rule draft for them, for the tests of saving, listing and acting on occasion rules.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "application/occasions/records.h"
#include "support/expected_matchers.h"
#include "support/migrated_db_test.h"
#include "support/seed_rows.h"

namespace lumapost::occasions::testing {

// Makes seed template `id` of account-1 reviewed, so an occasion rule may use it.
inline std::string usable_template_sql(const std::string& id = "template-1") {
  return lumapost::testing::seed_message_template_sql(id) +
         "UPDATE message_templates SET account_id = 'account-1', review_status = 'reviewed' WHERE id = '" + id + "';";
}

// A new birthday rule of account-1 with template-1, as a draft with the default schedule.
inline SaveOccasionInput valid_draft() {
  SaveOccasionInput draft;
  draft.account_id = "account-1";
  draft.name = "Birthdays";
  draft.description = "Yearly wishes";
  draft.occasion_type = "birthday";
  draft.date_field_key = "birthday";
  draft.default_template_id = "template-1";
  draft.status = "draft";
  return draft;
}

class OccasionDatabase : public lumapost::testing::MigratedDbTest {
 protected:
  void SetUp() override { exec(lumapost::testing::seed_account_sql() + usable_template_sql()); }
};

}  // namespace lumapost::occasions::testing
