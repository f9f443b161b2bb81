// list_campaign_summaries over the seeded database of report_seed.h: order, account filter,
// paging, and the campaigns it leaves out.
#include "application/campaigns/reports/campaign_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "report_seed.h"
#include "support/expected_matchers.h"
#include "support/test_app.h"

namespace lumapost::campaigns {
namespace {

using testing::IsError;
using testing::IsOk;

// seed_sql hands the fixture the shared report seed; the tests shown here only read it.
class CampaignList : public testing::SharedTestAppFixture<CampaignList> {
 public:
  static std::string seed_sql() { return testing::report_seed_sql(); }

 protected:
  // A nullopt account lists campaigns of every account.
  static Result<CampaignPage<CampaignSummary>> list(std::int64_t page, std::int64_t page_size,
                                                    std::optional<std::string> account = std::nullopt) {
    return list_campaign_summaries(*app_->state, CampaignQuery{page, page_size, std::move(account)});
  }

  // Keeps only the ids, in page order, so the tests can compare the ordering directly.
  static std::vector<std::string> ids(const CampaignPage<CampaignSummary>& page) {
    std::vector<std::string> out;
    for (const CampaignSummary& s : page.data) out.push_back(s.id);
    return out;
  }
};

// c-occ (an occasion run's) and c-archived are neither listed nor counted; c-paused and c-run
// share updated_at and come by id.
TEST_F(CampaignList, ListsNewestChangeFirstForEveryOrOneAccount) {
  struct Case {
    std::optional<std::string> account;
    std::vector<std::string> ids;
  };
  // After the tie at updated_at 50 come c-done (40), c-sched (20) and c-draft (10). An account
  // with no campaigns gives an empty page rather than an error.
  const Case cases[] = {
      {std::nullopt, {"c-paused", "c-run", "c-done", "c-sched", "c-draft"}},
      {"account-1", {"c-run", "c-done", "c-sched", "c-draft"}},
      {"account-2", {"c-paused"}},
      {"account-9", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.account.value_or("every account"));
    const auto page = list(1, 50, c.account);
    ASSERT_THAT(page, IsOk());
    EXPECT_EQ(ids(*page), c.ids);
    // total counts every matching campaign; here it equals the row count because one page of 50
    // holds them all.
    EXPECT_EQ(page->total, static_cast<std::int64_t>(c.ids.size()));
    EXPECT_EQ(page->page, 1);
    EXPECT_EQ(page->page_size, 50);
  }
}

TEST_F(CampaignList, RowsAreFullSummaries) {
  const auto page = list(1, 2, "account-1");
  ASSERT_THAT(page, IsOk());
  ASSERT_EQ(page->data.size(), 2u);
  const CampaignSummary& run = page->data[0];
  EXPECT_EQ(run.account_name, "Account account-1");
  // c-run's eight recipients: accepted is only the acknowledged r-04, and failed is r-01, r-06 and
  // r-08 plus the ambiguous r-02.
  EXPECT_EQ(run.total_recipients, 8);
  EXPECT_EQ(run.accepted, 1);
  EXPECT_EQ(run.failed, 4);  // failed or ambiguous
  // vc is counted even though no recipient is assigned to it.
  EXPECT_EQ(run.variant_count, 3);
  EXPECT_EQ(run.variant_mode, "weighted");
}

TEST_F(CampaignList, APagePastTheEndIsEmptyWithTheFullTotal) {
  struct Case {
    std::int64_t page;
    std::int64_t page_size;
    std::vector<std::string> ids;
  };
  // Each page skips (page − 1) × page_size rows: page 3 of size 2 skips four and leaves c-draft,
  // and page 4 skips all five. The int64 maximum page must not break the skip arithmetic; it still
  // gives an empty page with total 5.
  const Case cases[] = {
      {2, 2, {"c-done", "c-sched"}},
      {3, 2, {"c-draft"}},
      {4, 2, {}},
      {std::numeric_limits<std::int64_t>::max(), 50, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "page " << c.page << " size " << c.page_size);
    const auto page = list(c.page, c.page_size);
    ASSERT_THAT(page, IsOk());
    EXPECT_EQ(ids(*page), c.ids);
    EXPECT_EQ(page->total, 5);
    EXPECT_EQ(page->page, c.page);
  }
}

TEST_F(CampaignList, RefusesBoundsOutsideOneToFifty) {
  // Pages below 1 and sizes below 1 or above 50 are refused before any listing; the final check
  // shows that 50 itself is allowed.
  const std::pair<std::int64_t, std::int64_t> bad[] = {{0, 10}, {-1, 10}, {1, 0}, {1, -5}, {1, 51}};
  for (const auto& [page, size] : bad) {
    SCOPED_TRACE(::testing::Message() << "page " << page << " size " << size);
    EXPECT_THAT(list(page, size), IsError(ErrorKind::kValidation, "invalid campaign page bounds"));
  }
  EXPECT_THAT(list(1, 50), IsOk());
}

}  // namespace
}  // namespace lumapost::campaigns
