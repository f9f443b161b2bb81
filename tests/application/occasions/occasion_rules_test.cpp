// Reading occasion rules back from rows written as a save would write them, and from rows
// written outside the program.
#include "application/occasions/occasion_rules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "fakes/fake_clock.h"
#include "support/expected_matchers.h"
#include "support/migrated_connection.h"
#include "support/seed_rows.h"

namespace lumapost::occasions {
namespace {

using testing::IsError;
using testing::IsOk;

// Each test gets its own migrated connection driven by a fake clock. SetUp seeds the account and
// message template that the seeded rule points at, which is where the account and template names
// read back by fetch come from.
class OccasionRulesRead : public ::testing::Test {
 protected:
  void SetUp() override { exec(testing::seed_account_sql() + testing::seed_message_template_sql()); }
  // ASSERT_THAT in a void helper returns only from exec, not from the calling test. The failing
  // script is streamed with the message so the broken SQL shows in the output.
  void exec(const std::string& sql) { ASSERT_THAT(db_->execute_script(sql), IsOk()) << sql; }

  // The rule of seed_occasion_rule_sql; `update` is a further SET clause applied right after.
  void insert_rule(const std::string& id, const std::string& update = "") {
    exec(testing::seed_occasion_rule_sql(id));
    // Without an update the row stays exactly as the seed writes it, which is the form a save
    // produces. The SET clause is how tests write rows the program itself would not write.
    if (!update.empty()) exec("UPDATE occasion_rules SET " + update + " WHERE id = '" + id + "'");
  }

  // clock_ is declared before db_ so that it is constructed first, because db_ takes it in its
  // initializer; swapping these two lines would hand the connection an unconstructed clock.
  testing::FakeClock clock_;
  testing::MigratedConnection db_{clock_};
};

// The editable form of the rule insert_rule writes.
SaveOccasionInput inserted_rule(const std::string& id) {
  // Whole-struct equality compares this with what is read back, so every field of the seed row
  // must be mirrored here; a change to seed_occasion_rule_sql needs the same change in this
  // function.
  SaveOccasionInput rule;
  rule.id = id;
  rule.account_id = "account-1";
  rule.name = "Birthdays";
  rule.description = "Yearly wishes";
  rule.occasion_type = "birthday";
  rule.date_field_key = "birthday";
  rule.default_template_id = "template-1";
  rule.match_preferred_language = false;
  // The lists are in member order: tags, excluded tags {"tag-x"}, an empty third list and consent
  // states. The list-column test relies on these values when it spoils only one column.
  rule.audience = {{"tag-a", "tag-b"}, {"tag-x"}, {}, {"opted_in", "unknown"}};
  // The values are positional, in the same order as default_occasion_schedule. The last two are
  // starts_on and ends_on, which read back as std::nullopt once their columns are NULL.
  rule.schedule = {-3, "08:15", "Europe/London", "skip", 48, "mar_1", "2025-01-01", "2025-12-31"};
  rule.status = "active";
  return rule;
}

// fetch returns the full record, including the names joined from the account and template rows and
// the stored timestamps. to_save_occasion_input drops those extras, and what remains must equal
// the editable form.
TEST_F(OccasionRulesRead, FetchReadsEveryColumnWithTheAccountAndTemplateNames) {
  insert_rule("rule-1");
  auto rule = fetch_occasion_rule(*db_, "rule-1");
  ASSERT_THAT(rule, IsOk());
  EXPECT_EQ(rule->account_name, "Account account-1");
  EXPECT_EQ(rule->template_name, "Birthday wishes");
  EXPECT_EQ(rule->template_language, "ms");
  EXPECT_EQ(rule->next_run_at, 1700000000000);
  EXPECT_EQ(rule->last_run_at, 1690000000000);
  EXPECT_EQ(rule->created_at, 100);
  EXPECT_EQ(rule->updated_at, 200);
  EXPECT_EQ(rule->archived_at, std::nullopt);
  EXPECT_EQ(to_save_occasion_input(*rule), inserted_rule("rule-1"));
}

TEST_F(OccasionRulesRead, LoadGivesTheEditableFormWithItsId) {
  insert_rule("rule-1");
  // load gives the same editable struct that the projection of the fetched record gives, with the
  // id kept.
  EXPECT_THAT(load_occasion_rule(*db_, "rule-1"), testing::IsOkAndHolds(inserted_rule("rule-1")));
}

TEST_F(OccasionRulesRead, ArchivedRuleIsStillFoundAndPaused) {
  // The archived row is written paused with no next run and an archive time, the same shape that
  // the archive action leaves. Fetch still finds it, and both readers keep those values.
  insert_rule("rule-1", "status = 'paused', next_run_at = NULL, archived_at = 300");
  auto rule = fetch_occasion_rule(*db_, "rule-1");
  ASSERT_THAT(rule, IsOk());
  EXPECT_EQ(rule->archived_at, 300);
  EXPECT_EQ(rule->next_run_at, std::nullopt);
  auto input = load_occasion_rule(*db_, "rule-1");
  ASSERT_THAT(input, IsOk());
  EXPECT_EQ(input->status, "paused");
}

// A NULL description reads as an empty string in both the record and the editable form, while NULL
// date bounds read as std::nullopt rather than as empty strings.
TEST_F(OccasionRulesRead, NullDescriptionAndAbsentBoundsReadAsEmpty) {
  insert_rule("rule-1", "description = NULL, starts_on = NULL, ends_on = NULL");
  auto rule = fetch_occasion_rule(*db_, "rule-1");
  ASSERT_THAT(rule, IsOk());
  EXPECT_EQ(rule->description, "");
  EXPECT_EQ(rule->schedule.starts_on, std::nullopt);
  EXPECT_EQ(rule->schedule.ends_on, std::nullopt);
  auto input = load_occasion_rule(*db_, "rule-1");
  ASSERT_THAT(input, IsOk());
  EXPECT_EQ(input->description, "");
}

// The column CHECKs let any JSON array in; one with other entries than strings reads as empty,
// each column on its own.
TEST_F(OccasionRulesRead, ListColumnsThatAreNotArraysOfStringsReadAsEmpty) {
  // Each column fails in a different way: a number among strings, a null, a nested array and an
  // object. Every one of them reads as an empty list.
  insert_rule("rule-1",
              "tag_ids_json = '[\"tag-a\", 7]', excluded_tag_ids_json = '[null]', "
              "contact_ids_json = '[[\"contact-1\"]]', consent_states_json = '[{\"state\":\"opted_in\"}]'");
  // rule-2 spoils only tag_ids, so its other lists keep their seeded values. This shows that one
  // bad column does not empty the others.
  insert_rule("rule-2", "tag_ids_json = '[\"tag-a\", 7]'");
  auto mixed = fetch_occasion_rule(*db_, "rule-1");
  ASSERT_THAT(mixed, IsOk());
  EXPECT_EQ(mixed->audience, OccasionAudienceInput{});
  auto one_bad = load_occasion_rule(*db_, "rule-2");
  ASSERT_THAT(one_bad, IsOk());
  EXPECT_TRUE(one_bad->audience.tag_ids.empty());
  EXPECT_EQ(one_bad->audience.excluded_tag_ids, std::vector<std::string>{"tag-x"});
  EXPECT_EQ(one_bad->audience.consent_states, (std::vector<std::string>{"opted_in", "unknown"}));
}

TEST_F(OccasionRulesRead, UnknownIdIsNotFound) {
  insert_rule("rule-1");
  // Both readers answer kNotFound for an id with no row, even while another rule exists in the
  // table.
  EXPECT_THAT(fetch_occasion_rule(*db_, "rule-404"), IsError(ErrorKind::kNotFound, ""));
  EXPECT_THAT(load_occasion_rule(*db_, "rule-404"), IsError(ErrorKind::kNotFound, ""));
}

// This is a plain TEST with no database. It pins the default schedule values, in the same
// positional order used by inserted_rule, and shows that a default-constructed SaveOccasionInput
// starts with no consent states.
TEST(OccasionRecords, DefaultScheduleIsTheRecordsOwn) {
  const OccasionScheduleInput schedule = default_occasion_schedule();
  EXPECT_EQ(schedule, (OccasionScheduleInput{0, "09:00", "Asia/Kuala_Lumpur", "catch_up", 24, "feb_28",
                                             std::nullopt, std::nullopt}));
  EXPECT_TRUE(SaveOccasionInput{}.audience.consent_states.empty());
}

}  // namespace
}  // namespace lumapost::occasions
