// The run history: closing queued runs from their campaigns, the outcome counts, filters and paging.
#include "application/occasions/run_history.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "application/occasions/occasion_fixture.h"

namespace lumapost::occasions {
namespace {

using lumapost::testing::IsError;
using lumapost::testing::IsOk;
using lumapost::testing::seed_account_sql;
using lumapost::testing::seed_campaign_sql;
using lumapost::testing::seed_occasion_rule_sql;
using lumapost::testing::seed_recipient_sql;

// Tests for query_occasion_runs. Before listing, it closes queued runs from the statuses of their
// linked campaigns and stamps completed_at from the clock. It then returns a page of runs, latest
// first, with accepted and failed recipient counts over each run's campaigns, filtered optionally
// by rule or by the rule's current account. run_sql and link_sql insert rows straight into the
// tables. Page bounds are checked before anything is closed. The fixture clock is set to kNow,
// whose digits appear in the expected roll-up strings.
constexpr std::int64_t kNow = 1'767'225'600'000;

// error_code and completed_at are pasted in raw, so callers pass SQL such as "'CODE'", "77" or the
// default NULL. Every run gets due, queued and skipped counts of 5, 3 and 2.
std::string run_sql(const std::string& id, const std::string& rule_id, const std::string& date,
                    std::int64_t scheduled_at, const std::string& status, const std::string& error_code = "NULL",
                    const std::string& completed_at = "NULL") {
  return "INSERT INTO occasion_runs (id, rule_id, local_run_date, scheduled_at, started_at, completed_at, status, "
         "due_count, queued_count, skipped_count, error_code, created_at, updated_at) VALUES ('" + id + "', '" +
         rule_id + "', '" + date + "', " + std::to_string(scheduled_at) + ", 1, " + completed_at + ", '" + status +
         "', 5, 3, 2, " + error_code + ", 1, 1);";
}

// Every link is queued, has one recipient and uses template-1. Its id comes from the campaign id,
// so each campaign is linked at most once.
std::string link_sql(const std::string& run_id, const std::string& campaign_id, const std::string& language) {
  return "INSERT INTO occasion_run_campaigns (id, run_id, campaign_id, template_id, language_code, recipient_count, "
         "draft_json, status, created_at, updated_at) VALUES ('link-" + campaign_id + "', '" + run_id + "', '" +
         campaign_id + "', 'template-1', '" + language + "', 1, '{}', 'queued', 1, 1);";
}

class RunHistory : public testing::OccasionDatabase {
 protected:
  void SetUp() override {
    OccasionDatabase::SetUp();
    clock_.set(kNow);
    exec(seed_occasion_rule_sql("rule-1"));
  }

  // Expects success but returns an empty page on error, so later checks fail instead of
  // dereferencing an error.
  OccasionRunPage list(OccasionRunQuery query = {}) {
    auto page = query_occasion_runs(*db_, clock_, query);
    EXPECT_THAT(page, IsOk());
    return page ? *page : OccasionRunPage{};
  }

  std::string run_state(const std::string& id) {
    auto statement = db_->prepare(
        "SELECT status || '|' || coalesce(completed_at, 'null') || '|' || coalesce(error_code, 'null') "
        "FROM occasion_runs WHERE id = ?1");
    EXPECT_TRUE(statement.has_value());
    if (!statement) return "";
    statement->bind(1, id);
    return statement->step().value_or(false) ? statement->column_text(0) : "<none>";
  }
};

TEST_F(RunHistory, RefusesPageBoundsBeforeClosingAnything) {
  exec(run_sql("run-1", "rule-1", "2025-03-14", 10, "queued") + seed_campaign_sql("c-1", "completed") +
       link_sql("run-1", "c-1", "ms"));
  const struct {
    std::int64_t page;
    std::int64_t page_size;
  } kBad[] = {{0, 10}, {-1, 10}, {1, 0}, {1, 51}, {1, -5}};
  for (const auto& bad : kBad) {
    SCOPED_TRACE(std::to_string(bad.page) + "/" + std::to_string(bad.page_size));
    EXPECT_THAT(query_occasion_runs(*db_, clock_, {std::nullopt, std::nullopt, bad.page, bad.page_size}),
                IsError(ErrorKind::kValidation, "invalid occasion page bounds"));
  }
  // run-1's only campaign is completed, so a roll-up would have closed it. Still queued proves the
  // bounds are refused first.
  EXPECT_EQ(run_state("run-1"), "queued|null|null");
  EXPECT_EQ(list({std::nullopt, std::nullopt, 1, 50}).page_size, 50);
}

// Each case: the statuses of a queued run's campaigns ("deleted": linked, but the campaign is gone).
struct RollUpCase {
  const char* name;
  std::vector<std::string> campaigns;
  // Read as status|completed_at|error_code, in the format run_state returns.
  const char* expected;
};

TEST_F(RunHistory, ClosesQueuedRunsOnceEveryCampaignHasFinished) {
  // A run closes only when none of its campaigns is running, paused or scheduled. Any failed or
  // cancelled campaign makes the run failed. A linked campaign with no row counts as finished and
  // not failed. A run with no links stays queued.
  const RollUpCase kCases[] = {
      {"AllCompleted", {"completed", "completed"}, "completed|1767225600000|null"},
      {"OneStillRunning", {"completed", "running"}, "queued|null|null"},
      {"OnePaused", {"paused"}, "queued|null|null"},
      {"OneScheduled", {"scheduled", "completed"}, "queued|null|null"},
      {"OneCancelled", {"completed", "cancelled"}, "failed|1767225600000|null"},
      {"OneFailed", {"failed", "completed"}, "failed|1767225600000|null"},
      {"FailedBesideRunning", {"failed", "running"}, "queued|null|null"},
      {"AllDeleted", {"deleted", "deleted"}, "completed|1767225600000|null"},
      {"DeletedBesideCompleted", {"deleted", "completed"}, "completed|1767225600000|null"},
      {"NoCampaignLinked", {}, "queued|null|null"},
  };
  int n = 0;
  for (const RollUpCase& c : kCases) {
    const std::string run = std::string("run-") + c.name;
    // Each run gets its own local date, made from the counter.
    exec(run_sql(run, "rule-1", "2025-01-" + std::to_string(10 + n++), 10, "queued"));
    for (std::size_t i = 0; i < c.campaigns.size(); ++i) {
      const std::string campaign = run + "-c" + std::to_string(i);
      // A "deleted" campaign is linked but never inserted.
      if (c.campaigns[i] != "deleted") exec(seed_campaign_sql(campaign, c.campaigns[i]));
      exec(link_sql(run, campaign, "lang" + std::to_string(i)));
    }
  }
  // A single listing rolls up every queued run at once.
  list();
  for (const RollUpCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run_state(std::string("run-") + c.name), c.expected);
  }
}

TEST_F(RunHistory, ClosesOnTheRequestAfterTheLastCampaignFinishesAndKeepsEarlierTraces) {
  // run-1 already carries an error code. run-2 already has completed_at 77. run-3 is preparing.
  exec(run_sql("run-1", "rule-1", "2025-03-14", 10, "queued", "'OCCASION_PREPARE_FAILED'") +
       seed_campaign_sql("c-1", "completed") + seed_campaign_sql("c-2", "running") + link_sql("run-1", "c-1", "ms") +
       link_sql("run-1", "c-2", "en_US") +
       // A closing time already set (by an earlier preparation) is kept.
       run_sql("run-2", "rule-1", "2025-03-13", 9, "queued", "NULL", "77") + seed_campaign_sql("c-3", "completed") +
       link_sql("run-2", "c-3", "ms") +
       // Only queued runs are rolled up.
       run_sql("run-3", "rule-1", "2025-03-12", 8, "preparing") + seed_campaign_sql("c-4", "completed") +
       link_sql("run-3", "c-4", "ms"));
  // run-1 is listed first and stays queued while c-2 is running.
  EXPECT_EQ(list().data.front().status, "queued");
  // run-2 is closed, but its existing completed_at of 77 is not overwritten.
  EXPECT_EQ(run_state("run-2"), "completed|77|null");
  EXPECT_EQ(run_state("run-3"), "preparing|null|null");

  exec("UPDATE campaigns SET status = 'completed' WHERE id = 'c-2';");
  clock_.advance(5'000);
  const OccasionRunPage page = list();
  ASSERT_EQ(page.data.size(), 3u);
  EXPECT_EQ(page.data[0].status, "completed");
  // Closing on a later request stamps that request's time and keeps the earlier error code, even
  // though the status is completed.
  EXPECT_EQ(page.data[0].completed_at, kNow + 5'000);
  EXPECT_EQ(page.data[0].error_code, "OCCASION_PREPARE_FAILED");
}

TEST_F(RunHistory, RollUpIgnoresTheQueryFilters) {
  exec(seed_occasion_rule_sql("rule-2") + run_sql("run-1", "rule-1", "2025-03-14", 10, "queued") +
       seed_campaign_sql("c-1", "completed") + link_sql("run-1", "c-1", "ms"));
  // The rule filter hides run-1 from the page, yet the roll-up still closes it.
  EXPECT_EQ(list({"rule-2", std::nullopt, 1, 10}).total, 0);
  EXPECT_EQ(run_state("run-1"), "completed|1767225600000|null");
}

TEST_F(RunHistory, CountsAcceptedAndFailedRecipientsOverAllTheRunsCampaigns) {
  exec(run_sql("run-1", "rule-1", "2025-03-14", 20, "queued") + run_sql("run-2", "rule-1", "2025-03-13", 10,
                                                                           "completed", "NULL", "5") +
       seed_campaign_sql("c-1", "running") + seed_campaign_sql("c-2", "completed") +
       seed_campaign_sql("c-other", "completed") + link_sql("run-1", "c-1", "ms") + link_sql("run-1", "c-2", "en"));
  // c-other is completed but linked to no run, so its acknowledged recipient must not be counted
  // anywhere.
  const char* kRecipients[][2] = {{"c-1", "acknowledged"}, {"c-1", "ambiguous"}, {"c-1", "failed"},
                                  {"c-1", "pending"},      {"c-1", "sending"},   {"c-1", "excluded"},
                                  {"c-2", "acknowledged"}, {"c-2", "failed"},    {"c-other", "acknowledged"}};
  int n = 0;
  for (const auto& [campaign, status] : kRecipients) {
    const std::string id = "p-" + std::to_string(n++);
    // n has already been incremented here, so the phone numbers run from 1 upward and are all
    // distinct.
    exec(seed_recipient_sql(id, campaign, status, "", "NULL", "+6011000" + std::to_string(n)));
  }
  const OccasionRunPage page = list();
  ASSERT_EQ(page.data.size(), 2u);
  // run-1 is first because it is the later run, and it stays queued while c-1 runs. The two counts
  // after 5, 3, 2 come only from c-1 and c-2. run-2 has no links, so both its counts are 0.
  const OccasionRun expected{"run-1", "rule-1", "Birthdays", "2025-03-14", 20, "queued", 5, 3, 2, 2, 3,
                             std::nullopt, std::nullopt};
  EXPECT_EQ(page.data[0], expected);
  EXPECT_EQ(page.data[1].accepted, 0);
  EXPECT_EQ(page.data[1].failed, 0);
  EXPECT_EQ(page.data[1].completed_at, 5);
}

TEST_F(RunHistory, FiltersByRuleAndCurrentAccountAndPagesLatestFirst) {
  exec(seed_account_sql("account-2") + seed_occasion_rule_sql("rule-2") +
       run_sql("run-b", "rule-1", "2025-03-14", 30, "completed") +
       run_sql("run-a", "rule-2", "2025-03-14", 30, "skipped", "'MISSED_LOCAL_SCHEDULE'") +
       run_sql("run-c", "rule-1", "2025-03-13", 20, "failed") + run_sql("run-d", "rule-2", "2025-03-15", 40, "completed") +
       // rule-2 moved to account-2 after its runs were made.
       "UPDATE occasion_rules SET account_id = 'account-2', name = 'Renamed' WHERE id = 'rule-2';");
  // Latest first means run-d, then run-a and run-b, which tie on date and scheduled time, then
  // run-c. A page past the end, even the largest page, is empty but keeps the total. An empty
  // string is a filter that matches nothing, not an absent filter.
  const struct {
    const char* name;
    OccasionRunQuery query;
    std::int64_t total;
    std::vector<std::string> ids;
  } kCases[] = {
      {"All", {std::nullopt, std::nullopt, 1, 50}, 4, {"run-d", "run-a", "run-b", "run-c"}},
      {"SecondPageOfTwo", {std::nullopt, std::nullopt, 2, 2}, 4, {"run-b", "run-c"}},
      {"PastTheEnd", {std::nullopt, std::nullopt, 3, 2}, 4, {}},
      {"HugePage", {std::nullopt, std::nullopt, std::numeric_limits<std::int64_t>::max(), 50}, 4, {}},
      {"ByRule", {"rule-1", std::nullopt, 1, 50}, 2, {"run-b", "run-c"}},
      {"ByCurrentAccount", {std::nullopt, "account-2", 1, 50}, 2, {"run-d", "run-a"}},
      {"RuleAndAccountDisagree", {"rule-1", "account-2", 1, 50}, 0, {}},
      {"EmptyAccount", {std::nullopt, "", 1, 50}, 0, {}},
      {"EmptyRule", {"", std::nullopt, 1, 50}, 0, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const OccasionRunPage page = list(c.query);
    EXPECT_EQ(page.total, c.total);
    std::vector<std::string> ids;
    for (const OccasionRun& run : page.data) ids.push_back(run.id);
    EXPECT_EQ(ids, c.ids);
  }
  // The rule name comes from the rule's current row, not its name when the run was made.
  EXPECT_EQ(list({"rule-2", std::nullopt, 1, 1}).data.at(0).rule_name, "Renamed");
}

}  // namespace
}  // namespace lumapost::occasions
