// The campaign reports over the seeded database of report_seed.h: which campaigns are reported,
// the summary's counts and error codes, the recipient order and the run history.
#include "application/campaigns/reports/campaign_report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "report_seed.h"
#include "support/expected_matchers.h"
#include "support/test_app.h"

namespace lumapost::campaigns {
namespace {

using testing::IsError;
using testing::IsErrorKind;
using testing::IsOk;

// Reads the same seeded database as the campaign list test.
class CampaignReports : public testing::SharedTestAppFixture<CampaignReports> {
 public:
  static std::string seed_sql() { return testing::report_seed_sql(); }

 protected:
  static AppState& state() { return *app_->state; }

  // The default page size of 200 is the largest the detail query accepts; 201 is refused below.
  static Result<CampaignReportDetail> report(const std::string& id, std::int64_t page = 1,
                                             std::int64_t page_size = 200) {
    return load_campaign_report(state(), CampaignReportDetailQuery{id, page, page_size});
  }
};

TEST_F(CampaignReports, ListHoldsStartedCampaignsOnlyNewestFirst) {
  struct Case {
    std::optional<std::string> account;
    std::int64_t page;
    std::int64_t page_size;
    std::vector<std::string> ids;
    std::int64_t total;
  };
  // Only started campaigns appear: c-draft and c-sched are left out, c-archived is absent, and
  // c-occ is included, unlike in the campaign list. The total stays 4 on every page, even the
  // empty third page of size 3.
  const Case cases[] = {
      {std::nullopt, 1, 50, {"c-paused", "c-run", "c-done", "c-occ"}, 4},
      {std::nullopt, 2, 3, {"c-occ"}, 4},
      {std::nullopt, 3, 3, {}, 4},
      {"account-2", 1, 50, {"c-paused"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.account.value_or("every account") << " page " << c.page);
    const auto page = list_report_campaigns(state(), CampaignReportQuery{c.page, c.page_size, c.account});
    ASSERT_THAT(page, IsOk());
    std::vector<std::string> ids;
    for (const CampaignReportSummary& s : page->data) ids.push_back(s.campaign.id);
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(page->total, c.total);
    EXPECT_EQ(page->page_size, c.page_size);
  }
}

TEST_F(CampaignReports, SummaryCountsRecipientsAttemptsAndCodes) {
  const auto summary = load_campaign_report_summary(state(), "c-run");
  ASSERT_THAT(summary, IsOk());
  EXPECT_EQ(summary->campaign.id, "c-run");
  EXPECT_EQ(summary->report_kind, "campaign");
  EXPECT_EQ(summary->occasion_rule_name, std::nullopt);
  // One recipient per state: r-03 pending, r-07 sending, r-04 acknowledged, r-02 ambiguous, r-05
  // excluded; failed is r-01, r-06 and r-08.
  EXPECT_EQ(summary->pending, 1);
  EXPECT_EQ(summary->sending, 1);
  EXPECT_EQ(summary->acknowledged, 1);
  EXPECT_EQ(summary->failed, 3);
  EXPECT_EQ(summary->ambiguous, 1);
  EXPECT_EQ(summary->excluded_at_send, 1);
  EXPECT_EQ(summary->attempted, 9);  // more than the 8 recipients: r-01 was retried
  // c-run has no rows in campaign_run_reports.
  EXPECT_EQ(summary->run_count, 0);
  EXPECT_EQ(summary->started_at, 300);
  EXPECT_EQ(summary->completed_at, std::nullopt);
  EXPECT_EQ(summary->meta_template_name, "promo");
  EXPECT_EQ(summary->meta_template_language, "en");
  // SEND_FAILED appears on r-01 and r-06; the code with the higher count comes first.
  EXPECT_EQ(summary->errors, (std::vector<ErrorCodeCount>{{"SEND_FAILED", 2}, {"RATE_LIMITED", 1}}));
}

TEST_F(CampaignReports, OccasionCampaignIsMarkedWithItsRule) {
  // c-occ is linked to the run of rule-1 through occasion_run_campaigns; it has no recipients, so
  // its error list is empty.
  const auto summary = load_campaign_report_summary(state(), "c-occ");
  ASSERT_THAT(summary, IsOk());
  EXPECT_EQ(summary->report_kind, "occasion");
  EXPECT_EQ(summary->occasion_rule_name, "Birthdays");
  EXPECT_TRUE(summary->errors.empty());
}

// E29 three times, E28 twice, E00..E27 once: the 25 kept are E29, E28, then E00..E22 by code.
TEST_F(CampaignReports, ErrorCodesKeepTheTwentyFiveMostFrequentTiesByCode) {
  const auto summary = load_campaign_report_summary(state(), "c-done");
  ASSERT_THAT(summary, IsOk());
  std::vector<ErrorCodeCount> expected{{"E29", 3}, {"E28", 2}};
  // Codes are padded to two digits, matching the seed's printf('E%02d'), so E05 sorts before E10.
  for (int i = 0; i <= 22; ++i) expected.push_back({(i < 10 ? "E0" : "E") + std::to_string(i), 1});
  EXPECT_EQ(summary->errors, expected);
}

TEST_F(CampaignReports, RecipientsComeFailedAmbiguousPendingThenTheRest) {
  // Within a group the expected order runs by display name, empty first, then by id: r-06 and r-08
  // (Amy) come before r-01 (Zed), and r-05, r-04, r-07 (names "", Bob, Cat) close the list.
  const std::vector<std::string> order{"r-06", "r-08", "r-01", "r-02", "r-03", "r-05", "r-04", "r-07"};
  struct Case {
    std::int64_t page;
    std::int64_t page_size;
    std::vector<std::string> ids;
  };
  const Case cases[] = {
      {1, 200, order},
      {2, 3, {"r-02", "r-03", "r-05"}},
      {3, 3, {"r-04", "r-07"}},
      {4, 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "page " << c.page << " size " << c.page_size);
    const auto detail = report("c-run", c.page, c.page_size);
    ASSERT_THAT(detail, IsOk());
    std::vector<std::string> ids;
    for (const ReportRecipient& r : detail->recipients) ids.push_back(r.id);
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(detail->recipient_total, 8);
    EXPECT_EQ(detail->page, c.page);
    EXPECT_EQ(detail->page_size, c.page_size);
    EXPECT_EQ(detail->summary.campaign.id, "c-run");
  }
  const auto first = report("c-run", 1, 1);
  ASSERT_THAT(first, IsOk());
  EXPECT_EQ(first->recipients,
            (std::vector<ReportRecipient>{{"r-06", "Amy", "+6000r-06", "opted_in", "failed", 1, "SEND_FAILED", 77}}));
}

TEST_F(CampaignReports, RunsAreTheLatestTwentyFourNewestFirst) {
  const auto done = report("c-done");
  ASSERT_THAT(done, IsOk());
  // run_count counts all 30 run reports, but only the latest 24 are returned, from run 30 down to
  // run 7.
  EXPECT_EQ(done->summary.run_count, 30);
  ASSERT_EQ(done->runs.size(), 24u);
  // The seed sets run i to start at 1000 × i and finish at 1000 × i + 500, with i acknowledged and
  // 33 − i failed, so run 30 gives 30000, 30500, 30 and 3.
  EXPECT_EQ(done->runs.front(), (CampaignRunReport{30, "completed", std::nullopt, 30000, 30500, 33, 30, 3, 0, 0}));
  EXPECT_EQ(done->runs.back().run_number, 7);

  const auto running = report("c-run");
  ASSERT_THAT(running, IsOk());
  EXPECT_TRUE(running->runs.empty());
}

TEST_F(CampaignReports, RefusesBadQueriesBeforeReading) {
  // The list allows at most 50 rows per page.
  const std::pair<std::int64_t, std::int64_t> bad_list[] = {{0, 10}, {1, 0}, {1, 51}};
  for (const auto& [page, size] : bad_list) {
    SCOPED_TRACE(::testing::Message() << "list page " << page << " size " << size);
    EXPECT_THAT(list_report_campaigns(state(), CampaignReportQuery{page, size, std::nullopt}),
                IsError(ErrorKind::kValidation, "invalid campaign report page bounds"));
  }
  const CampaignReportDetailQuery bad_report[] = {
      {"", 1, 10}, {"   ", 1, 10}, {"\t\n", 1, 10}, {"c-run", 0, 10}, {"c-run", 1, 0}, {"c-run", 1, 201}};
  for (const CampaignReportDetailQuery& q : bad_report) {
    SCOPED_TRACE(::testing::Message() << "report '" << q.campaign_id << "' page " << q.page << " size " << q.page_size);
    EXPECT_THAT(load_campaign_report(state(), q), IsError(ErrorKind::kValidation, "invalid campaign report query"));
  }
}

TEST_F(CampaignReports, UnknownArchivedOrPaddedIdIsNotFound) {
  // Ids are matched exactly, with no trimming. An archived campaign is not found even though its
  // row exists.
  for (const char* id : {"c-missing", "c-archived", "c-run ", " c-run"}) {
    SCOPED_TRACE(id);
    EXPECT_THAT(report(id), IsErrorKind(ErrorKind::kNotFound));
    EXPECT_THAT(load_campaign_report_summary(state(), id), IsErrorKind(ErrorKind::kNotFound));
  }
}

}  // namespace
}  // namespace lumapost::campaigns
