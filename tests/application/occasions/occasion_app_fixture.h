// A test application for occasions that reach the campaign engine: account-1 connected through a
// scripted "meta_cloud" transport that sends text; its default template template-1
// ("birthday_wishes", a name Meta accepts; en_US) with the usable translations t-ms (ms) and
// t-zh (zh_CN); rule "rule-1" with run "run-1"; and opted-in contacts with a phone each.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "application/occasions/candidates.h"
#include "application/occasions/occasion_fixture.h"
#include "application/occasions/records.h"
#include "fakes/scripted_transport.h"
#include "support/expected_matchers.h"
#include "support/seed_rows.h"
#include "support/test_app.h"

namespace lumapost::occasions::testing {

class OccasionAppFixture : public lumapost::testing::TestAppFixture {
 protected:
  static constexpr std::int64_t kNow = lumapost::testing::FakeClock::kDefaultStartMs;

  void SetUp() override {
    exec(lumapost::testing::seed_account_sql("account-1"));
    state_.transports.emplace("meta_cloud", transport_);
    transport_->caps = {true, true, true, true, false, false, false, false, false};
    for (const auto& [id, language] : {std::pair{"template-1", "en_US"}, {"t-ms", "ms"}, {"t-zh", "zh_CN"}}) {
      exec(lumapost::testing::seed_message_template_sql(id) +
           "UPDATE message_templates SET account_id = 'account-1', review_status = 'reviewed', name = 'birthday_wishes', "
           "language_code = '" +
           language + "' WHERE id = '" + id + "';");
    }
    exec(lumapost::testing::seed_occasion_rule_sql("rule-1") +
         "INSERT INTO occasion_runs (id, rule_id, local_run_date, scheduled_at, status, created_at, updated_at) "
         "VALUES ('run-1', 'rule-1', '2025-03-14', 1, 'preparing', 1, 1);");
  }

  // Contact `id` in `consent` with a phone of its own (the n-th made in this test).
  void contact(const std::string& id, const std::string& consent = "opted_in") {
    const std::string phone = "+6012345" + std::to_string(10000 + next_phone_++);
    exec(lumapost::testing::seed_contact_sql(id) + "UPDATE contacts SET consent_state = '" + consent +
         "' WHERE id = '" + id + "';"
         "INSERT INTO contact_identifiers (id, contact_id, identifier_type, raw_value, normalized_value, is_primary, "
         "created_at) VALUES ('p-" + id + "', '" + id + "', 'phone', '" + phone + "', '" + phone + "', 1, 1);");
  }

  // The rule "Birthdays" of account-1 with template-1, matching languages, no audience lists.
  static SaveOccasionInput rule() {
    SaveOccasionInput rule = valid_draft();
    rule.id = "rule-1";
    rule.status = "active";
    return rule;
  }

  // An eligible occurrence of `contact_id` whose language (as a candidate carries it) is `language`.
  static UpcomingOccasion eligible(const std::string& contact_id, const std::string& language) {
    UpcomingOccasion occasion;
    occasion.contact_id = contact_id;
    occasion.template_language = language;
    occasion.status = "eligible";
    return occasion;
  }

  std::shared_ptr<lumapost::testing::ScriptedTransport> transport_ =
      std::make_shared<lumapost::testing::ScriptedTransport>();

 private:
  int next_phone_ = 0;
};

}  // namespace lumapost::occasions::testing
