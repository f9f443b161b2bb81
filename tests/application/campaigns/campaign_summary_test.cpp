// load_campaign_summary over the real migrated database: the counts, the newest source, the last
// error code rule, the recurrence read back and the campaigns it refuses.
#include "application/campaigns/campaign_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/expected_matchers.h"
#include "support/named_case.h"
#include "support/seed_rows.h"
#include "support/test_app.h"

namespace lumapost::campaigns {
namespace {

using testing::IsError;
using testing::IsOk;
using testing::seed_account_sql;
using testing::seed_campaign_sql;

// One snapshot row; times are SQL ("NULL" or a number) and `code` is SQL too.
std::string recipient_sql(const std::string& id, const std::string& campaign_id, const std::string& status,
                          const std::string& code = "NULL", const std::string& final_checked_at = "NULL",
                          const std::string& snapshot_at = "NULL") {
  // Code and times are spliced in as raw SQL, so callers pass "NULL" or a quoted string such as
  // "'SEND_FAILED'". The destination is '+6011' followed by the id, so recipient_sql("f1", "k1",
  // "failed", "'SEND_FAILED'", "30") stores +6011f1 with final_checked_at 30.
  return "INSERT INTO campaign_recipients (id, campaign_id, destination_normalized, consent_snapshot, status, "
         "last_error_code, final_checked_at, snapshot_at) VALUES ('" +
         id + "', '" + campaign_id + "', '+6011" + id + "', 'opted_in', '" + status + "', " + code + ", " +
         final_checked_at + ", " + snapshot_at + ");";
}

// Each test starts from a fresh migrated database holding account-1, and adds its own campaigns.
class CampaignSummaryTest : public testing::TestAppFixture {
 protected:
  void SetUp() override { exec(seed_account_sql("account-1")); }
};

// Recipients in every status, three snapshot exclusions, two variants and three source rows, two
// of them written at the same moment.
TEST_F(CampaignSummaryTest, CountsEveryStatusWhereItBelongs) {
  // The seeded campaign is then updated to set every field the summary reads back, including a
  // month recurrence on day 31 and a pending send job.
  exec(seed_campaign_sql("k1", "running"));
  exec(
      "UPDATE campaigns SET message_body = 'Hello {{name}}', scheduled_at = 500, variant_mode = 'weighted', "
      "created_at = 10, updated_at = 20, next_restart_at = 900, current_run_number = 3, recurrence_enabled = 1, "
      "recurrence_interval = 2, recurrence_unit = 'month', recurrence_month_day = 31 WHERE id = 'k1';"
      "INSERT INTO jobs (id, workspace_id, job_type, status, created_at, updated_at) VALUES ('job-1', 'local', "
      "'campaign_send', 'pending', 1, 1);"
      "UPDATE campaigns SET job_id = 'job-1' WHERE id = 'k1';");
  // Seven snapshot rows cover every status, and total_recipients counts all seven. The three coded
  // rows finish at 40, 30 and 20, so the ambiguous row's code, which is the newest, becomes
  // last_error_code.
  exec(recipient_sql("p1", "k1", "pending") + recipient_sql("s1", "k1", "sending") +
       recipient_sql("a1", "k1", "acknowledged") + recipient_sql("a2", "k1", "acknowledged") +
       recipient_sql("m1", "k1", "ambiguous", "'TRANSPORT_AMBIGUOUS'", "40") +
       recipient_sql("f1", "k1", "failed", "'SEND_FAILED'", "30") +
       recipient_sql("e1", "k1", "excluded", "'opted_out'", "20"));
  // Two source rows share created_at 5, and the expected source_type "pasted" shows that s-b wins
  // that tie. The older 'segment' row at 1 never counts.
  exec(
      "INSERT INTO campaign_snapshot_exclusions (id, campaign_id, reason, created_at) VALUES ('x1', 'k1', 'invalid', "
      "1),"
      " ('x2', 'k1', 'duplicate', 1), ('x3', 'k1', 'suppressed', 1);"
      "INSERT INTO campaign_variants (id, campaign_id, name, body, sort_order, created_at) VALUES "
      "('v1', 'k1', 'A', 'a', 0, 1), ('v2', 'k1', 'B', 'b', 1, 1);"
      "INSERT INTO campaign_recipient_sources (id, campaign_id, source_type, source_definition_json, created_at) "
      "VALUES ('s-a', 'k1', 'list', '{}', 5), ('s-b', 'k1', 'pasted', '{}', 5), ('s-0', 'k1', 'segment', '{}', 1)");

  const auto summary = load_campaign_summary(state_, "k1");
  ASSERT_THAT(summary, IsOk());
  // The whole summary is compared as one value, so any field read wrongly fails here, including
  // the recurrence and current_run_number.
  EXPECT_EQ(*summary, (CampaignSummary{.id = "k1",
                                       .account_id = "account-1",
                                       .account_name = "Account account-1",
                                       .last_error_code = "TRANSPORT_AMBIGUOUS",
                                       .name = "Campaign k1",
                                       .status = "running",
                                       .message_body = "Hello {{name}}",
                                       .source_type = "pasted",
                                       .scheduled_at = 500,
                                       .total_recipients = 7,
                                       .accepted = 2,
                                       .failed = 2,
                                       .excluded = 3,
                                       .variant_mode = "weighted",
                                       .variant_count = 2,
                                       .job_id = "job-1",
                                       .created_at = 10,
                                       .updated_at = 20,
                                       .recurrence = {.enabled = true, .interval = 2, .unit = "month", .month_day = 31},
                                       .next_restart_at = 900,
                                       .current_run_number = 3}));
}

// A draft with no rows sums to zero counts, leaves every optional field null, and reads recurrence
// as disabled with interval 1 and unit day. The run number starts at 1.
TEST_F(CampaignSummaryTest, BareCampaignHasZeroCountsNullsAndTheDayUnit) {
  exec(seed_campaign_sql("k1", "draft"));
  const auto summary = load_campaign_summary(state_, "k1");
  ASSERT_THAT(summary, IsOk());
  EXPECT_EQ(
      summary->total_recipients + summary->accepted + summary->failed + summary->excluded + summary->variant_count, 0);
  EXPECT_EQ(summary->source_type, std::nullopt);
  EXPECT_EQ(summary->last_error_code, std::nullopt);
  EXPECT_EQ(summary->scheduled_at, std::nullopt);
  EXPECT_EQ(summary->job_id, std::nullopt);
  EXPECT_EQ(summary->next_restart_at, std::nullopt);
  EXPECT_EQ(summary->current_run_number, 1);
  EXPECT_EQ(summary->recurrence, (SummaryRecurrence{.enabled = false, .interval = 1, .unit = "day", .month_day = {}}));
}

// Archived accounts still name their campaigns; only the campaign's own state refuses it.
TEST_F(CampaignSummaryTest, RefusesUnknownArchivedAndForeignCampaignsWithoutDetail) {
  // account-2 is seeded with extra arguments; its campaign 'live' must still load and name it.
  exec(seed_account_sql("account-2", "connected", "7"));
  exec("INSERT INTO workspaces (id, name, created_at, updated_at) VALUES ('branch', 'Branch', 1, 1);");
  // archived gets archived_at set, and foreign is moved to workspace 'branch'.
  exec(seed_campaign_sql("live", "draft", "", "account-2") + seed_campaign_sql("archived", "completed") +
       seed_campaign_sql("foreign", "draft") +
       "UPDATE campaigns SET archived_at = 5 WHERE id = 'archived';"
       "UPDATE campaigns SET workspace_id = 'branch' WHERE id = 'foreign';");
  // Missing, archived, other-workspace, wrongly cased and empty ids all give not found with an
  // empty message, so a caller cannot tell which case applied.
  for (const char* id : {"missing", "archived", "foreign", "LIVE", ""}) {
    SCOPED_TRACE(id);
    EXPECT_THAT(load_campaign_summary(state_, id), IsError(ErrorKind::kNotFound, ""));
  }
  const auto live = load_campaign_summary(state_, "live");
  ASSERT_THAT(live, IsOk());
  EXPECT_EQ(live->account_name, "Account account-2");
}

// A month day written past the column's check (checks off, as an old or damaged file may hold)
// does not wrap into a valid-looking number.
TEST_F(CampaignSummaryTest, MonthDayThatDoesNotFitIsADatabaseError) {
  exec(seed_campaign_sql("k1", "draft"));
  exec(
      "PRAGMA ignore_check_constraints = ON; UPDATE campaigns SET recurrence_month_day = -1 WHERE id = 'k1';"
      "PRAGMA ignore_check_constraints = OFF;");
  EXPECT_THAT(load_campaign_summary(state_, "k1"), testing::IsErrorKind(ErrorKind::kDatabase));
}

// Each case names itself first, which the parameterised test uses as its case name.
struct LastErrorCase : testing::NamedCase<LastErrorCase> {
  std::vector<std::string> recipients;  // recipient_sql rows of campaign k1
  std::optional<std::string> expected;
};

class LastErrorCode : public CampaignSummaryTest, public ::testing::WithParamInterface<LastErrorCase> {};

// Runs each case against a fresh running campaign k1 and compares last_error_code alone.
TEST_P(LastErrorCode, FollowsTheMostRecentlyFinishedRecipient) {
  exec(seed_campaign_sql("k1", "running"));
  for (const std::string& row : GetParam().recipients) exec(row);
  const auto summary = load_campaign_summary(state_, "k1");
  ASSERT_THAT(summary, IsOk());
  EXPECT_EQ(summary->last_error_code, GetParam().expected);
}

// The cases fix the rule. A row's time is final_checked_at, or snapshot_at when that is NULL (r1's
// snapshot 90 loses to r2's check at 20). Rows with neither time rank last, ties go to the greater
// recipient id, rows without a code are skipped, and no coded row at all leaves the field null.
INSTANTIATE_TEST_SUITE_P(
    Table, LastErrorCode,
    ::testing::Values(
        LastErrorCase{{"NewestFinalCheckWins"},
                      {recipient_sql("r2", "k1", "failed", "'NEW'", "20"),
                       recipient_sql("r1", "k1", "failed", "'OLD'", "10", "90")},
                      "NEW"},
        LastErrorCase{{"SnapshotTimeStandsInForAnUnfinishedRow"},
                      {recipient_sql("r1", "k1", "failed", "'CHECKED'", "10"),
                       recipient_sql("r2", "k1", "pending", "'RATE_LIMITED'", "NULL", "30")},
                      "RATE_LIMITED"},
        LastErrorCase{
            {"RowsWithNeitherTimeComeLast"},
            {recipient_sql("r9", "k1", "failed", "'UNTIMED'"), recipient_sql("r1", "k1", "failed", "'TIMED'", "5")},
            "TIMED"},
        LastErrorCase{{"TieGoesToTheGreaterRecipientId"},
                      {recipient_sql("r1", "k1", "failed", "'LESSER'", "10"),
                       recipient_sql("r2", "k1", "failed", "'GREATER'", "NULL", "10")},
                      "GREATER"},
        LastErrorCase{{"RowsWithoutACodeAreSkipped"},
                      {recipient_sql("r1", "k1", "failed", "'ONLY'", "10"),
                       recipient_sql("r2", "k1", "acknowledged", "NULL", "99")},
                      "ONLY"},
        LastErrorCase{{"NoCodeAtAllIsNull"}, {recipient_sql("r1", "k1", "acknowledged", "NULL", "10")}, std::nullopt}),
    testing::CaseName());

}  // namespace
}  // namespace lumapost::campaigns
