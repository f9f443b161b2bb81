// The due scan and run preparation: lateness and the missed-run policies, catch-up after an
// absence, the per-tick cap, repeated attempts, failed preparations and the last scheduled date.
#include "application/occasions/run_preparation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/occasions/occasion_fixture.h"
#include "support/test_app.h"

namespace lumapost::occasions {
namespace {

using lumapost::testing::IsOk;
using lumapost::testing::IsOkAndHolds;

// Used by the lateness table as the skip policy's limit: a run exactly 60,000 ms past its instant
// is still prepared, one at 60,001 ms is missed.
constexpr std::int64_t kMinuteMs = 60'000;
constexpr std::int64_t kHourMs = 3'600'000;
constexpr std::int64_t kDayMs = 86'400'000;
// Monday 2026-01-05 09:00 in Asia/Kuala_Lumpur (UTC+8, no daylight saving).
constexpr std::int64_t kMonday0900 = 1'767'574'800'000;

// Every test starts from the seeded account and a usable template and no contacts, so any run that
// is prepared finds nobody due and completes at once.
class RunPreparation : public lumapost::testing::TestAppFixture {
 protected:
  void SetUp() override {
    exec(lumapost::testing::seed_account_sql() + testing::usable_template_sql());
  }

  // An active birthday rule of account-1 sending template-1 at 09:00 Kuala Lumpur time to everyone
  // opted in, due at `next_run_at`.
  void rule(const std::string& id, std::int64_t next_run_at, const std::string& policy = "catch_up",
            std::int64_t catch_up_hours = 24) {
    // seed_occasion_rule_sql inserts the rule; the UPDATE then pins every field the assertions
    // depend on (no tag filters, opted-in only, zero offset, 09:00 in a fixed UTC+8 zone, no
    // bounds, never run). Only the policy, the window and next_run_at vary. The WHERE keeps
    // repeated calls from rewriting rules added earlier.
    exec(lumapost::testing::seed_occasion_rule_sql(id) +
         "UPDATE occasion_rules SET tag_ids_json = '[]', excluded_tag_ids_json = '[]', "
         "consent_states_json = '[\"opted_in\"]', send_offset_days = 0, send_time = '09:00', "
         "time_zone = 'Asia/Kuala_Lumpur', missed_run_policy = '" + policy + "', catch_up_hours = " +
         std::to_string(catch_up_hours) + ", starts_on = NULL, ends_on = NULL, last_run_at = NULL, next_run_at = " +
         std::to_string(next_run_at) + " WHERE id = '" + id + "';");
  }

  // The Ok value is the number of rules handled in that pass, counting failed and missed ones too:
  // 10 when twelve are due, 0 when none is.
  Result<std::int64_t> tick(std::int64_t now) { return run_due_occasions(state_, now); }

  // "status|last_run_at|next_run_at" of a rule.
  std::string rule_state(const std::string& id) {
    // coalesce turns NULL into '-', so a paused rule whose next run was cleared reads
    // "paused|-|-".
    return text("SELECT status || '|' || coalesce(last_run_at, '-') || '|' || coalesce(next_run_at, '-') "
                "FROM occasion_rules WHERE id = '" + id + "'");
  }
  std::string next_run_at(const std::string& id) {
    return text("SELECT coalesce(next_run_at, '-') FROM occasion_rules WHERE id = '" + id + "'");
  }
  // The runs of a rule, oldest date first: "date status error_code started completed".
  std::vector<std::string> runs(const std::string& rule_id) {
    std::vector<std::string> rows;
    // Counts first, then fetches one row per query with LIMIT 1 OFFSET i; the ORDER BY
    // local_run_date makes the vector run oldest date first.
    const std::int64_t n = count("SELECT count(*) FROM occasion_runs WHERE rule_id = '" + rule_id + "'");
    for (std::int64_t i = 0; i < n; ++i) {
      rows.push_back(text(
          "SELECT local_run_date || ' ' || status || ' ' || coalesce(error_code, '-') || ' ' || "
          "coalesce(started_at, '-') || ' ' || coalesce(completed_at, '-') FROM occasion_runs WHERE rule_id = '" +
          rule_id + "' ORDER BY local_run_date LIMIT 1 OFFSET " + std::to_string(i)));
    }
    return rows;
  }
};

// The decimal text SQLite's || gives an integer column, so expected strings compare directly with
// the concatenated rows.
std::string at(std::int64_t ms) { return std::to_string(ms); }

// One row of the lateness table: `name` becomes the test name, and `prepared` says whether a run
// `lateness_ms` past due under `policy` and `catch_up_hours` is completed rather than skipped.
struct LatenessCase {
  const char* name;
  const char* policy;
  std::int64_t catch_up_hours;
  std::int64_t lateness_ms;
  bool prepared;
};

class RunLateness : public RunPreparation, public ::testing::WithParamInterface<LatenessCase> {};

// The rule is due exactly at kMonday0900 and the tick comes `lateness_ms` later; prepared or
// missed, the one due rule is handled, so the tick returns 1.
TEST_P(RunLateness, PreparesOnTimeRunsAndSkipsMissedOnes) {
  const LatenessCase& c = GetParam();
  rule("rule-1", kMonday0900, c.policy, c.catch_up_hours);
  const std::int64_t now = kMonday0900 + c.lateness_ms;
  clock_->set(now);
  ASSERT_THAT(tick(now), IsOkAndHolds(1));
  if (c.prepared) {
    // No contact has the date: the run is completed at once, and the next run is the following
    // local day's, counted from the run's own instant.
    EXPECT_EQ(runs("rule-1"), std::vector<std::string>{"2026-01-05 completed - " + at(now) + " " + at(now)});
    EXPECT_EQ(rule_state("rule-1"), "active|" + at(now) + "|" + at(kMonday0900 + kDayMs));
  } else {
    EXPECT_EQ(runs("rule-1"),
              std::vector<std::string>{"2026-01-05 skipped MISSED_LOCAL_SCHEDULE " + at(now) + " " + at(now)});
    // Every send instant already past is passed over.
    const std::int64_t next = kMonday0900 + (c.lateness_ms / kDayMs + 1) * kDayMs;
    EXPECT_EQ(rule_state("rule-1"), "active|" + at(now) + "|" + at(next));
  }
}

// The table shows the two policies: skip allows at most one minute however large the window (an
// hour late with 168 hours is still missed), while catch_up allows catch_up_hours × 3,600,000 ms
// inclusive, e.g. 24 hours is exactly 86,400,000 ms and one more millisecond is missed.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, RunLateness,
    ::testing::Values(LatenessCase{"SkipOnTime", "skip", 24, 0, true},
                      LatenessCase{"SkipOneAndAHalfSecondsLate", "skip", 24, 1'500, true},
                      LatenessCase{"SkipExactlyOneMinuteLate", "skip", 24, kMinuteMs, true},
                      LatenessCase{"SkipJustOverOneMinuteLate", "skip", 24, kMinuteMs + 1, false},
                      LatenessCase{"SkipAnHourLateDespiteWindow", "skip", 168, kHourMs, false},
                      LatenessCase{"CatchUpJustOverOneMinuteLate", "catch_up", 24, kMinuteMs + 1, true},
                      LatenessCase{"CatchUpExactlyTheWindow", "catch_up", 24, kDayMs, true},
                      LatenessCase{"CatchUpJustBeyondTheWindow", "catch_up", 24, kDayMs + 1, false},
                      LatenessCase{"CatchUpOneHourWindowExactly", "catch_up", 1, kHourMs, true},
                      LatenessCase{"CatchUpOneHourWindowExceeded", "catch_up", 1, kHourMs + 1, false},
                      LatenessCase{"CatchUpWeekWindowThreeDaysLate", "catch_up", 168, 3 * kDayMs, true}),
    [](const ::testing::TestParamInfo<LatenessCase>& info) { return std::string(info.param.name); });

// Lateness in ms is the first argument and the window in hours the third; with both at the int64
// maximum the hour-to-ms product would not fit, yet the answer must be "not missed". A negative
// lateness, an early run, is never missed.
TEST(OccasionRunLateness, WindowArithmeticDoesNotOverflow) {
  EXPECT_FALSE(is_missed_occasion_run(std::numeric_limits<std::int64_t>::max(), "catch_up",
                                      std::numeric_limits<std::int64_t>::max()));
  EXPECT_TRUE(is_missed_occasion_run(std::numeric_limits<std::int64_t>::max(), "catch_up", 168));
  EXPECT_FALSE(is_missed_occasion_run(std::numeric_limits<std::int64_t>::min(), "skip", 1));
  // A window below the on-time minute still prepares a run that is on time.
  EXPECT_FALSE(is_missed_occasion_run(kMinuteMs, "catch_up", 0));
  EXPECT_TRUE(is_missed_occasion_run(kMinuteMs + 1, "catch_up", 0));
}

TEST_F(RunPreparation, CatchUpAfterAnAbsencePreparesEachMissedDayOnSuccessiveTicks) {
  // Closed from Monday 08:00 to Thursday 10:00 local time.
  rule("rule-1", kMonday0900, "catch_up", 168);
  // Thursday 10:00 local: Monday's run is 73 hours late, inside the 168-hour window. Each tick
  // prepares just one day and moves next_run_at one day on, Tuesday, Wednesday, Thursday, Friday,
  // rather than jumping past now; Thursday's run is one hour late and still caught up.
  const std::int64_t back = kMonday0900 + 3 * kDayMs + kHourMs;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ASSERT_THAT(tick(back + i * 2'000), IsOkAndHolds(1));
    EXPECT_EQ(next_run_at("rule-1"), at(kMonday0900 + (i + 1) * kDayMs));
  }
  // Friday 09:00 is still ahead of this fifth tick, so nothing is due.
  EXPECT_THAT(tick(back + 8'000), IsOkAndHolds(0));
  std::vector<std::string> dates;
  // The first 20 characters are the 10-character date, a space and "completed"; the timestamps
  // after them differ per tick.
  for (const std::string& run : runs("rule-1")) dates.push_back(run.substr(0, 20));
  EXPECT_EQ(dates, (std::vector<std::string>{"2026-01-05 completed", "2026-01-06 completed", "2026-01-07 completed",
                                             "2026-01-08 completed"}));
  EXPECT_EQ(next_run_at("rule-1"), at(kMonday0900 + 4 * kDayMs));  // Friday 09:00
}

TEST_F(RunPreparation, TheSameAbsenceBeyondADayWindowSkipsOnceToFriday) {
  rule("rule-1", kMonday0900, "catch_up", 24);
  const std::int64_t back = kMonday0900 + 3 * kDayMs + kHourMs;
  // With a 24-hour window Monday's run is 73 hours late and missed; a single skipped row is
  // written and next_run_at jumps over Tuesday to Thursday to Friday 09:00 in this one tick.
  ASSERT_THAT(tick(back), IsOkAndHolds(1));
  EXPECT_THAT(tick(back + 2'000), IsOkAndHolds(0));
  EXPECT_EQ(runs("rule-1"),
            std::vector<std::string>{"2026-01-05 skipped MISSED_LOCAL_SCHEDULE " + at(back) + " " + at(back)});
  EXPECT_EQ(next_run_at("rule-1"), at(kMonday0900 + 4 * kDayMs));
}

TEST_F(RunPreparation, PreparesAtMostTenRulesPerTickInDueOrder) {
  for (int i = 1; i <= 12; ++i) {
    // Zero padding makes id order match number order, so the tie among rule-01 to rule-10 resolves
    // as 01, 02, … 10.
    const std::string id = std::string("rule-") + (i < 10 ? "0" : "") + std::to_string(i);
    // rule-11 and rule-12 are the earliest due; the other ten tie and go by id.
    rule(id, i > 10 ? kMonday0900 - 2'000 : kMonday0900);
  }
  const std::int64_t now = kMonday0900 + 1'000;
  ASSERT_THAT(tick(now), IsOkAndHolds(10));
  // Due order takes rule-11 and rule-12 (two seconds earlier) first, then rule-01 to rule-08,
  // filling the ten; rule-09 and rule-10 wait.
  EXPECT_EQ(text("SELECT group_concat(id, ',') FROM (SELECT id FROM occasion_rules WHERE last_run_at IS NULL "
                 "ORDER BY id)"),
            "rule-09,rule-10");
  // Two seconds later the remaining two are still due and are the only ones handled; all twelve
  // runs end completed.
  ASSERT_THAT(tick(now + 2'000), IsOkAndHolds(2));
  EXPECT_EQ(count("SELECT count(*) FROM occasion_rules WHERE last_run_at IS NULL"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM occasion_runs WHERE status = 'completed'"), 12);
}

TEST_F(RunPreparation, OnlyActiveUnarchivedRulesWithAPastNextRunAreDue) {
  rule("never", kMonday0900);
  rule("paused", kMonday0900);
  rule("draft", kMonday0900);
  rule("archived", kMonday0900);
  rule("later", kMonday0900 + 1);
  // 'never' has no next run, 'paused' and 'draft' are not active, 'archived' has archived_at set,
  // and 'later' falls due 1 ms after the tick; a rule due exactly at the tick would be taken, as
  // the on-time lateness case shows.
  exec("UPDATE occasion_rules SET next_run_at = NULL WHERE id = 'never';"
       "UPDATE occasion_rules SET status = 'paused' WHERE id = 'paused';"
       "UPDATE occasion_rules SET status = 'draft' WHERE id = 'draft';"
       "UPDATE occasion_rules SET archived_at = 5 WHERE id = 'archived';");
  EXPECT_THAT(tick(kMonday0900), IsOkAndHolds(0));
  EXPECT_EQ(count("SELECT count(*) FROM occasion_runs"), 0);
}

TEST_F(RunPreparation, ARepeatedDateReusesItsRunRowAndKeepsItsTraces) {
  rule("rule-1", kMonday0900);
  // An attempt stopped half-way left 'preparing'; a failed one of an earlier date keeps its code.
  exec("INSERT INTO occasion_runs (id, rule_id, local_run_date, scheduled_at, started_at, status, error_code, "
       "created_at, updated_at) VALUES ('run-left', 'rule-1', '2026-01-05', " + at(kMonday0900) +
       ", 7, 'preparing', 'OCCASION_PREPARE_FAILED', 7, 7);");
  const std::int64_t now = kMonday0900 + 30'000;
  // Thirty seconds late is on time; the existing row for the rule and date is reused: same id,
  // started_at stays 7, the old error_code stays, only status and completed_at change.
  ASSERT_THAT(tick(now), IsOkAndHolds(1));
  EXPECT_EQ(count("SELECT count(*) FROM occasion_runs"), 1);
  EXPECT_EQ(text("SELECT id || ' ' || status || ' ' || error_code || ' ' || started_at || ' ' || completed_at "
                 "FROM occasion_runs"),
            "run-left completed OCCASION_PREPARE_FAILED 7 " + at(now));
}

TEST_F(RunPreparation, AMissedDateLeavesAnEarlierRunOfThatDateAsItWas) {
  rule("rule-1", kMonday0900, "skip");
  exec("INSERT INTO occasion_runs (id, rule_id, local_run_date, scheduled_at, started_at, status, created_at, "
       "updated_at) VALUES ('run-left', 'rule-1', '2026-01-05', " + at(kMonday0900) + ", 7, 'preparing', 7, 7);");
  const std::int64_t now = kMonday0900 + 2 * kMinuteMs;
  // Two minutes late under skip is missed, yet the existing 'preparing' row of that date is not
  // turned into a skipped one; the rule still moves on to Tuesday 09:00 with last_run_at set to
  // now.
  ASSERT_THAT(tick(now), IsOkAndHolds(1));
  EXPECT_EQ(runs("rule-1"), std::vector<std::string>{"2026-01-05 preparing - 7 -"});
  EXPECT_EQ(rule_state("rule-1"), "active|" + at(now) + "|" + at(kMonday0900 + kDayMs));
}

TEST_F(RunPreparation, AFailedPreparationPausesItsRuleAndTheOthersGoOn) {
  rule("rule-a", kMonday0900);
  rule("rule-b", kMonday0900);
  // rule-a's default template is no longer approved; it also has a run of an earlier date left
  // 'preparing' by an interrupted attempt.
  exec("INSERT INTO message_templates (id, workspace_id, account_id, name, category, body, language_code, "
       "review_status, meta_status, created_at, updated_at) VALUES ('template-r', 'local', 'account-1', 'Old', "
       "'marketing', 'Hi', 'ms', 'reviewed', 'REJECTED', 1, 1);"
       "UPDATE occasion_rules SET default_template_id = 'template-r' WHERE id = 'rule-a';"
       "INSERT INTO occasion_runs (id, rule_id, local_run_date, scheduled_at, started_at, status, created_at, "
       "updated_at) VALUES ('run-old', 'rule-a', '2026-01-04', 1, 1, 'preparing', 1, 1);");
  const std::int64_t now = kMonday0900 + 5'000;
  // Both rules are counted, the failed one included.
  ASSERT_THAT(tick(now), IsOkAndHolds(2));
  // rule-a's failure closes both its runs as failed: today's new one and the older 'preparing'
  // one, which keeps started_at 1 and gets completed_at now.
  EXPECT_EQ(runs("rule-a"), (std::vector<std::string>{"2026-01-04 failed OCCASION_PREPARE_FAILED 1 " + at(now),
                                                      "2026-01-05 failed OCCASION_PREPARE_FAILED " + at(now) + " " +
                                                          at(now)}));
  // Pausing also clears next_run_at; last_run_at stays NULL.
  EXPECT_EQ(rule_state("rule-a"), "paused|-|-");
  EXPECT_EQ(rule_state("rule-b"), "active|" + at(now) + "|" + at(kMonday0900 + kDayMs));
  // A paused rule is not due again.
  EXPECT_THAT(tick(now + kDayMs), IsOkAndHolds(1));
}

TEST_F(RunPreparation, AnInvalidZoneFailsBeforeAnyRunIsWritten) {
  rule("rule-1", kMonday0900);
  exec("UPDATE occasion_rules SET time_zone = 'Mars/Olympus' WHERE id = 'rule-1';");
  // The tick still succeeds and counts the rule; the zone is refused before any run row exists and
  // the rule is paused.
  ASSERT_THAT(tick(kMonday0900), IsOkAndHolds(1));
  EXPECT_EQ(count("SELECT count(*) FROM occasion_runs"), 0);
  EXPECT_EQ(rule_state("rule-1"), "paused|-|-");
}

TEST_F(RunPreparation, TheLastScheduledDateClosesItsRunAndPausesTheRule) {
  const struct {
    const char* name;
    std::int64_t lateness_ms;
    const char* run;
  } kCases[] = {{"Prepared", 0, "completed -"}, {"Missed", 2 * kDayMs, "skipped MISSED_LOCAL_SCHEDULE"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string id = std::string("rule-") + c.name;
    rule(id, kMonday0900);
    exec("UPDATE occasion_rules SET ends_on = '2026-01-05' WHERE id = '" + id + "';");
    const std::int64_t now = kMonday0900 + c.lateness_ms;
    // Each loop pass adds a new rule, so the count differs per case and only success is checked.
    ASSERT_THAT(run_due_occasions(state_, now), IsOk());
    const std::vector<std::string> rows = runs(id);
    ASSERT_EQ(rows.size(), 1u);
    // 11 is the date plus its following space; only the status and error code after it are
    // compared, not the timestamps.
    EXPECT_EQ(rows[0].substr(0, 11 + std::string(c.run).size()), std::string("2026-01-05 ") + c.run);
    // Whether prepared or missed, the date equal to ends_on leaves no later run: last_run_at is
    // now and next_run_at is cleared.
    EXPECT_EQ(rule_state(id), "paused|" + at(now) + "|-");
  }
}

}  // namespace
}  // namespace lumapost::occasions
