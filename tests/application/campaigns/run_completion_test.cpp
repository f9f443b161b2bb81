/*
 * Checks finish_campaign_run, which closes a campaign's current run and returns a RunCompletion.
 * Each test seeds a campaign and its recipients through the CampaignRunRows fixture, calls finish
 * once or twice, then reads back campaign_run_reports, campaigns, campaign_recipients and
 * app_notifications as joined strings. The cases cover how the recipient counts decide the run
 * status, the order of the error-count JSON, a second completion of the same run, recurrence onto
 * the same snapshot, day and month intervals, stop requests on the job, and campaigns that are
 * cancelled or missing.
 */
#include "application/campaigns/run_completion.h"

#include <gtest/gtest.h>

#include "campaign_run_rows.h"
#include "support/expected_matchers.h"
#include "support/named_case.h"

namespace lumapost::testing {
namespace {

using campaigns::finish_campaign_run;
using campaigns::RunStopRequest;

// Adds two helpers over the CampaignRunRows rows so that each test can finish a campaign and then
// read one column expression of its run report.
class FinishCampaignRun : public CampaignRunRows {
 protected:
  // Uses the fixture's database and clock, so any timestamp the run writes can be compared with
  // clock_.now_ms().
  Result<campaigns::RunCompletion> finish(const std::string& id = "c1") { return finish_campaign_run(*db_, clock_, id); }
  std::string report(const std::string& column, const std::string& id = "c1") {
    // The column argument can be any SQL expression, so one call can read several report columns
    // joined with '/' or ' '. The id is pasted into the SQL text as it stands.
    return text("SELECT " + column + " FROM campaign_run_reports WHERE campaign_id = '" + id + "'");
  }
};

struct RunCase : NamedCase<RunCase> {
  // Number of recipients seeded for each status. Failed, ambiguous and excluded rows each carry
  // one fixed error code.
  int acknowledged, failed, ambiguous, excluded;
  const char* status;
};

class FinishCampaignRunStatus : public FinishCampaignRun, public ::testing::WithParamInterface<RunCase> {};

// The status is "failed" only when acknowledged is 0 and failed + ambiguous is above 0.
// OnlyFailedAndExcluded (0/1/0/5) fails, while AllExcluded (0/0/0/5) and an empty snapshot both
// complete.
TEST_P(FinishCampaignRunStatus, FailsOnlyWhenNothingWasAcknowledgedAndSomethingWentWrong) {
  const auto& c = GetParam();
  add_campaign("c1");
  add_recipients("c1", c.acknowledged, "acknowledged");
  add_recipients("c1", c.failed, "failed", "'META_REQUEST_REJECTED'");
  add_recipients("c1", c.ambiguous, "ambiguous", "'TRANSPORT_AMBIGUOUS'");
  add_recipients("c1", c.excluded, "excluded", "'suppressed'");
  auto done = finish();
  ASSERT_THAT(done, IsOk());
  // A campaign that does not recur gets no next run, so next_restart_at stays NULL and prints as
  // '-'.
  EXPECT_FALSE(done->next_run_at.has_value());
  EXPECT_EQ(report("status"), c.status);
  EXPECT_EQ(text("SELECT status || ' ' || completed_at || ' ' || coalesce(next_restart_at, '-') FROM campaigns"),
            std::string(c.status) + " " + std::to_string(clock_.now_ms()) + " -");
  EXPECT_EQ(report("total_recipients || '/' || acknowledged || '/' || failed || '/' || ambiguous || '/' || excluded"),
            std::to_string(c.acknowledged + c.failed + c.ambiguous + c.excluded) + "/" +
                std::to_string(c.acknowledged) + "/" + std::to_string(c.failed) + "/" + std::to_string(c.ambiguous) +
                "/" + std::to_string(c.excluded));
  ASSERT_TRUE(done->notification.has_value());
  EXPECT_EQ(done->notification->event_type, std::string("campaign_") + c.status);
  EXPECT_EQ(done->notification->successful_count, c.acknowledged);
  // Ambiguous sends count as failures in the notification. For SomeAcknowledged (3/7/0/0) this
  // gives successful_count 3 and failed_count 7.
  EXPECT_EQ(done->notification->failed_count, c.failed + c.ambiguous);
}

INSTANTIATE_TEST_SUITE_P(Table, FinishCampaignRunStatus,
                         ::testing::Values(RunCase{"SomeAcknowledged", 3, 7, 0, 0, "completed"},
                                           RunCase{"OnlyFailedAndExcluded", 0, 1, 0, 5, "failed"},
                                           RunCase{"OnlyAmbiguous", 0, 0, 2, 0, "failed"},
                                           RunCase{"AllExcluded", 0, 0, 0, 5, "completed"},
                                           RunCase{"EmptySnapshot", 0, 0, 0, 0, "completed"}),
                         CaseName());

// error_counts_json orders codes by count, highest first, and then by code. The exclusion reason
// counts as a code, so suppressed (3) comes first, then A_CODE and B_CODE (2 each).
TEST_F(FinishCampaignRun, CountsErrorCodesByCountThenCode) {
  add_campaign("c1");
  add_recipients("c1", 2, "failed", "'B_CODE'");
  add_recipients("c1", 2, "failed", "'A_CODE'");
  add_recipients("c1", 3, "excluded", "'suppressed'");
  add_recipients("c1", 1, "acknowledged");
  ASSERT_THAT(finish(), IsOk());
  EXPECT_EQ(report("error_counts_json"),
            R"([{"code":"suppressed","count":3},{"code":"A_CODE","count":2},{"code":"B_CODE","count":2}])");

  add_campaign("c2");
  add_recipients("c2", 2, "acknowledged");
  ASSERT_THAT(finish("c2"), IsOk());
  // A run with no failure or exclusion codes stores an empty JSON array, not NULL.
  EXPECT_EQ(report("error_counts_json", "c2"), "[]");
}

// The second finish returns no notification and keeps the single report row with the same id. That
// row's completed_at equals the clock after the 5,000 ms advance, which is the time of the second
// call.
TEST_F(FinishCampaignRun, CompletingTheSameRunTwiceKeepsOneReportAndOneNotification) {
  add_campaign("c1");
  add_recipients("c1", 1, "acknowledged");
  ASSERT_THAT(finish(), IsOk());
  const std::string id = report("id");
  clock_.advance(5'000);
  auto again = finish();
  ASSERT_THAT(again, IsOk());
  EXPECT_FALSE(again->notification.has_value());
  EXPECT_EQ(text("SELECT count(*) || ' ' || min(id) || ' ' || min(completed_at) FROM campaign_run_reports"),
            "1 " + id + " " + std::to_string(clock_.now_ms()));
  EXPECT_EQ(text("SELECT count(*) FROM app_notifications"), "1");
}

TEST_F(FinishCampaignRun, ARecurringRunStartsTheNextOverTheSameSnapshot) {
  // The fourth argument of each add_recipients call below is the attempt count, so the two rows
  // start at 3 and 0 attempts.
  add_campaign("c1", {.recurs = true, .interval = 2});  // unit NULL counts as days
  add_recipients("c1", 1, "failed", "'META_REQUEST_REJECTED'", 3);
  add_recipients("c1", 1, "excluded", "'opted_out'", 0);
  exec("UPDATE campaign_recipients SET sent_at = 5, final_checked_at = 6, transport_external_id = 'w', "
       "next_attempt_at = 7");
  auto done = finish();
  ASSERT_THAT(done, IsOk());
  // An interval of 2 with a NULL unit means 2 × 86,400,000 = 172,800,000 ms after the completion
  // time.
  const std::int64_t next = clock_.now_ms() + 172'800'000;
  EXPECT_EQ(done->next_run_at, next);
  EXPECT_EQ(report("run_number || ' ' || status"), "1 failed");  // a failed run still recurs
  // The next run reuses the same recipient rows: each goes back to pending and keeps its
  // attempt_count. last_error_code, sent_at, final_checked_at, transport_external_id and
  // next_attempt_at are all cleared.
  EXPECT_EQ(text("SELECT group_concat(status || ':' || attempt_count || ':' || coalesce(last_error_code, '-') || ':' || "
                 "coalesce(sent_at, final_checked_at, transport_external_id, next_attempt_at, '-'), ' ') "
                 "FROM (SELECT * FROM campaign_recipients ORDER BY id)"),
            "pending:3:-:- pending:0:-:-");
  // The campaign moves to scheduled for run 2. scheduled_at and next_restart_at both hold the next
  // run time, and started_at and completed_at are cleared.
  EXPECT_EQ(text("SELECT status || ' ' || current_run_number || ' ' || scheduled_at || ' ' || next_restart_at || ' ' || "
                 "coalesce(started_at, '-') || ' ' || coalesce(completed_at, '-') FROM campaigns"),
            "scheduled 2 " + std::to_string(next) + " " + std::to_string(next) + " - -");
  ASSERT_TRUE(done->notification.has_value());
  EXPECT_EQ(text("SELECT event_type || ' ' || campaign_run_number FROM app_notifications"), "campaign_failed 2");
}

TEST_F(FinishCampaignRun, AMonthlyRunUsesItsMonthDay) {
  clock_.set(1'801'390'530'250);  // 2027-01-31T10:15:30.250Z
  add_campaign("c1", {.recurs = true, .unit = "'month'", .month_day = "31"});
  ASSERT_THAT(finish(), IsOk());
  // 1,803,809,730,250 − 1,801,390,530,250 = 2,419,200,000 ms, which is 28 days. So month day 31
  // falls on the last day of February.
  EXPECT_EQ(text("SELECT scheduled_at FROM campaigns"), "1803809730250");  // 2027-02-28T10:15:30.250Z
}

// A pending cancel or pause on the job makes finish report the request and leave everything
// untouched. No report is written, the campaign stays running and no notification is created.
TEST_F(FinishCampaignRun, AStopRequestOnTheJobWritesNothing) {
  for (const char* column : {"cancel_requested", "pause_requested"}) {
    SCOPED_TRACE(column);
    const std::string id = std::string("c-") + column;
    add_campaign(id);
    add_recipients(id, 1, "acknowledged");
    // Targets the job row whose id is "job-" followed by the campaign id.
    exec(std::string("UPDATE jobs SET ") + column + " = 1 WHERE id = 'job-" + id + "'");
    auto done = finish(id);
    ASSERT_THAT(done, IsOk());
    EXPECT_EQ(done->stop_request,
              std::string(column) == "cancel_requested" ? RunStopRequest::kCancel : RunStopRequest::kPause);
    EXPECT_EQ(report("count(*)", id), "0");
    EXPECT_EQ(text("SELECT status FROM campaigns WHERE id = '" + id + "'"), "running");
  }
  EXPECT_EQ(text("SELECT count(*) FROM app_notifications"), "0");
}

// A cancelled campaign is refused with the same kNotFound error as an unknown id. No report is
// written, and completed_at stays NULL.
TEST_F(FinishCampaignRun, RefusesACancelledOrMissingCampaign) {
  add_campaign("c1", {.status = "cancelled"});
  add_recipients("c1", 1, "acknowledged");
  EXPECT_THAT(finish(), IsErrorKind(ErrorKind::kNotFound));
  EXPECT_THAT(finish("missing"), IsErrorKind(ErrorKind::kNotFound));
  EXPECT_EQ(text("SELECT count(*) FROM campaign_run_reports"), "0");
  EXPECT_EQ(text("SELECT status || ' ' || coalesce(completed_at, '-') FROM campaigns"), "cancelled -");
}

}  // namespace
}  // namespace lumapost::testing
