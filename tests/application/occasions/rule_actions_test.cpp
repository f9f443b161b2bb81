// The actions on one occasion rule, from each starting state, and the clone.
#include "application/occasions/rule_actions.h"

#include <string>

#include <gtest/gtest.h>

#include "application/occasions/occasion_fixture.h"
#include "application/occasions/occasion_rules.h"
#include "application/occasions/schedule.h"

namespace lumapost::occasions {
namespace {

using lumapost::testing::IsError;
using lumapost::testing::IsOk;

// The fixture gives the helpers a shared database and fake clock, so each case can act on a rule
// and then read back its row state.
class ApplyOccasionAction : public testing::OccasionDatabase {
 protected:
  // The seed rule (active, Europe/London 08:15) in `status`, archived when `archived`.
  void rule(const std::string& id, const std::string& status, bool archived = false) {
    // Rules that are not active get no next run, and archived ones get archived_at 5. ends_on is
    // cleared so the schedule still has a next run from the clock's now, which the "next"
    // placeholder relies on.
    exec(lumapost::testing::seed_occasion_rule_sql(id) + "UPDATE occasion_rules SET status = '" + status + "'" +
         (status == "active" ? "" : ", next_run_at = NULL") + (archived ? ", archived_at = 5" : "") +
         ", ends_on = NULL WHERE id = '" + id + "';");
  }
  std::string state(const std::string& id) {
    // The row reads as status/next_run_at/archived_at/updated_at, with "-" for NULL. The unchanged
    // seed row, for example, gives "active/1700000000000/-/200".
    auto statement = db_->prepare(
        "SELECT status || '/' || coalesce(next_run_at, '-') || '/' || coalesce(archived_at, '-') || '/' || updated_at "
        "FROM occasion_rules WHERE id = ?1");
    EXPECT_TRUE(statement.has_value());
    statement->bind(1, id);
    // A missing row, or a step that fails, reads as "gone". That is what a deleted rule is
    // expected to show.
    return statement->step().value_or(false) ? statement->column_text(0) : "gone";
  }
  Result<std::optional<OccasionRule>> act(const std::string& id, const std::string& action, bool confirmed = false) {
    return apply_occasion_action(*db_, clock_, {id, action, confirmed});
  }
  // The expected next run is computed by the same schedule function, from the rule as loaded and
  // the clock's now.
  std::string next_run_from_now(const std::string& id) {
    auto rule = load_occasion_rule(*db_, id);
    EXPECT_THAT(rule, IsOk());
    auto next = next_occasion_run_at(rule->schedule, clock_.now_ms());
    EXPECT_THAT(next, IsOk());
    return std::to_string(*next);
  }
  std::int64_t audits() { return count("SELECT count(*) FROM audit_events"); }
};

// Archive and delete succeed with no rule returned. Pause, activate and resume on an archived rule
// answer kNotFound and leave the row alone, while archive on an archived rule stamps it again with
// now. Delete needs confirmation.
TEST_F(ApplyOccasionAction, MovesEachStateAsTheActionSays) {
  const std::string now = std::to_string(clock_.now_ms());
  const struct {
    const char* status;
    bool archived;
    const char* action;
    bool confirmed;
    bool returns_rule;
    ErrorKind error;  // kInternal: none expected
    const char* after;  // "next" stands for the next run from now
  } kCases[] = {
      {"draft", false, "pause", false, true, ErrorKind::kInternal, "paused/-/-/now"},
      {"active", false, "pause", false, true, ErrorKind::kInternal, "paused/-/-/now"},
      {"paused", true, "pause", false, false, ErrorKind::kNotFound, "paused/-/5/200"},
      {"draft", false, "activate", false, true, ErrorKind::kInternal, "active/next/-/now"},
      {"paused", false, "resume", false, true, ErrorKind::kInternal, "active/next/-/now"},
      {"active", false, "activate", false, true, ErrorKind::kInternal, "active/next/-/now"},
      {"paused", true, "activate", false, false, ErrorKind::kNotFound, "paused/-/5/200"},
      {"paused", true, "resume", false, false, ErrorKind::kNotFound, "paused/-/5/200"},
      {"active", false, "archive", false, false, ErrorKind::kInternal, "paused/-/now/now"},
      {"paused", true, "archive", false, false, ErrorKind::kInternal, "paused/-/now/now"},
      {"active", false, "delete", true, false, ErrorKind::kInternal, "gone"},
      {"active", false, "delete", false, false, ErrorKind::kValidation, "active/1700000000000/-/200"},
      {"active", false, "Pause", false, false, ErrorKind::kValidation, "active/1700000000000/-/200"},
      {"active", false, "", true, false, ErrorKind::kValidation, "active/1700000000000/-/200"},
  };
  // Each case gets a fresh rule id, so the rows of earlier cases never affect later ones.
  int n = 0;
  for (const auto& c : kCases) {
    const std::string id = "rule-" + std::to_string(++n);
    SCOPED_TRACE(id + " " + c.status + (c.archived ? " archived " : " ") + c.action);
    rule(id, c.status, c.archived);
    std::string after = c.after;
    // "next" is replaced once with the computed time, then every "now" with the clock's time. For
    // example, "paused/-/now/now" becomes "paused/-/N/N", with N the current milliseconds. The
    // digits put in can never spell "now", so the loop always ends.
    if (auto at = after.find("next"); at != std::string::npos) after.replace(at, 4, next_run_from_now(id));
    for (auto at = after.find("now"); at != std::string::npos; at = after.find("now")) after.replace(at, 3, now);

    auto result = act(id, c.action, c.confirmed);
    if (c.error == ErrorKind::kInternal) {
      ASSERT_THAT(result, IsOk());
      EXPECT_EQ(result->has_value(), c.returns_rule);
      if (result->has_value()) {
        // The returned rule's status must equal the part of the expected state before the first
        // slash.
        EXPECT_EQ((**result).status, after.substr(0, after.find('/')));
      }
    } else if (c.error == ErrorKind::kValidation) {
      // Delete without confirmation, "Pause" with a capital letter, and an empty action all give
      // the same message. Action names are therefore matched case-sensitively.
      EXPECT_THAT(result, IsError(ErrorKind::kValidation, "unsupported occasion action"));
    } else {
      EXPECT_THAT(result, IsError(c.error, ""));
    }
    // The row state is checked in every case, so refused actions must also leave updated_at at the
    // seeded 200.
    EXPECT_EQ(state(id), after);
  }
  // None of these actions writes an audit event; only clone does, in the test below.
  EXPECT_EQ(audits(), 0);
}

// Archive and delete answer an unknown id with an empty success. Pause, resume, activate and clone
// answer it with kNotFound.
TEST_F(ApplyOccasionAction, UnknownIdsAnswerNothingOrNotFound) {
  for (const char* action : {"archive", "delete"}) {
    SCOPED_TRACE(action);
    auto result = act("rule-404", action, true);
    ASSERT_THAT(result, IsOk());
    EXPECT_FALSE(result->has_value());
  }
  for (const char* action : {"pause", "resume", "activate", "clone"}) {
    SCOPED_TRACE(action);
    EXPECT_THAT(act("rule-404", action), IsError(ErrorKind::kNotFound, ""));
  }
}

// Activation checks references and schedule: a rejected default template gives a conflict, and an
// end date in the past gives a validation error. Neither refusal touches the rows, which stay
// paused at updated_at 200.
TEST_F(ApplyOccasionAction, ActivationStopsAtReferencesAndAtAScheduleWithoutNextRun) {
  rule("rule-unusable", "paused");
  exec("UPDATE message_templates SET meta_status = 'REJECTED' WHERE id = 'template-1';");
  EXPECT_THAT(act("rule-unusable", "activate"),
              IsError(ErrorKind::kConflict, "choose an approved Meta template for this account"));
  // Clearing meta_status lets rule-ended pass the template check, so its refusal comes from the
  // schedule alone.
  exec("UPDATE message_templates SET meta_status = NULL WHERE id = 'template-1';");
  rule("rule-ended", "paused");
  exec("UPDATE occasion_rules SET ends_on = '2020-01-01' WHERE id = 'rule-ended';");
  EXPECT_THAT(act("rule-ended", "resume"), IsError(ErrorKind::kValidation, "occasion schedule has no next run"));
  EXPECT_EQ(state("rule-unusable"), "paused/-/-/200");
  EXPECT_EQ(state("rule-ended"), "paused/-/-/200");
}

// Cloning an archived active rule gives a new id, the name with " (copy)", draft status, no next
// run and no archive time. Every other editable field matches the source. It writes one audit
// event and leaves the source row as it was.
TEST_F(ApplyOccasionAction, CloneSavesANewDraftCopyAndAuditsIt) {
  rule("rule-1", "active", true);
  auto cloned = act("rule-1", "clone");
  ASSERT_THAT(cloned, IsOk());
  ASSERT_TRUE(cloned->has_value());
  const OccasionRule& copy = **cloned;
  EXPECT_NE(copy.id, "rule-1");
  EXPECT_EQ(copy.name, "Birthdays (copy)");
  EXPECT_EQ(copy.status, "draft");
  EXPECT_EQ(copy.next_run_at, std::nullopt);
  EXPECT_EQ(copy.archived_at, std::nullopt);
  auto source = load_occasion_rule(*db_, "rule-1");
  ASSERT_THAT(source, IsOk());
  SaveOccasionInput expected = *source;
  expected.id = copy.id;
  expected.name = copy.name;
  expected.status = "draft";
  EXPECT_EQ(to_save_occasion_input(copy), expected);
  EXPECT_EQ(audits(), 1);
  EXPECT_EQ(state("rule-1"), "active/1700000000000/5/200");
}

// A clone adds " (copy)", which is seven characters. 113 + 7 = 120 is accepted, while 114 + 7 =
// 121 is refused, and the refusal adds no row: 3 is the two seeded rules plus one clone.
TEST_F(ApplyOccasionAction, CloneNameMayReachTheLimitButNotPassIt) {
  rule("rule-113", "draft");
  rule("rule-114", "draft");
  exec("UPDATE occasion_rules SET name = '" + std::string(113, 'n') + "' WHERE id = 'rule-113';"
       "UPDATE occasion_rules SET name = '" + std::string(114, 'n') + "' WHERE id = 'rule-114';");
  auto fits = act("rule-113", "clone");
  ASSERT_THAT(fits, IsOk());
  EXPECT_EQ((**fits).name.size(), 120u);
  EXPECT_THAT(act("rule-114", "clone"),
              IsError(ErrorKind::kValidation, "occasion name or description is too long"));
  EXPECT_EQ(count("SELECT count(*) FROM occasion_rules"), 3);
}

// Deleting a rule removes its runs and their campaign links, but the campaign itself stays.
TEST_F(ApplyOccasionAction, DeleteKeepsTheCampaignsOfTheRulesRuns) {
  rule("rule-1", "active");
  exec(lumapost::testing::seed_campaign_sql("campaign-1", "completed") +
       "INSERT INTO occasion_runs (id, rule_id, local_run_date, scheduled_at, status, created_at, updated_at) "
       "VALUES ('run-1', 'rule-1', '2025-01-01', 1, 'queued', 1, 1);"
       "INSERT INTO occasion_run_campaigns (id, run_id, campaign_id, template_id, language_code, recipient_count, "
       "draft_json, status, created_at, updated_at) VALUES ('link-1', 'run-1', 'campaign-1', 'template-1', 'ms', 1, "
       "'{}', 'queued', 1, 1);");
  ASSERT_THAT(act("rule-1", "delete", true), IsOk());
  EXPECT_EQ(count("SELECT count(*) FROM occasion_runs"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM occasion_run_campaigns"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM campaigns WHERE id = 'campaign-1'"), 1);
}

}  // namespace
}  // namespace lumapost::occasions
