// load_campaign_variant_report over the seeded database of report_seed.h.
#include "application/campaigns/reports/variant_report.h"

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

// Reads the same seeded database as the other report tests.
class VariantReport : public testing::SharedTestAppFixture<VariantReport> {
 public:
  static std::string seed_sql() { return testing::report_seed_sql(); }

 protected:
  // Like the list fixture, the helper passes the query straight through, so its bounds are checked
  // by the code under test.
  static Result<CampaignVariantReport> report(const std::string& id, std::int64_t page, std::int64_t page_size) {
    return load_campaign_variant_report(*app_->state, VariantReportQuery{id, page, page_size});
  }

  static std::vector<std::string> ids(const CampaignVariantReport& r) {
    std::vector<std::string> out;
    for (const VariantRecipientRow& row : r.recipients) out.push_back(row.id);
    return out;
  }
};

// va: r-01 failed (5 attempts), r-02 ambiguous, r-08 failed. vb: r-03 pending, r-04 acknowledged
// (replied, opted out), r-06 failed, r-07 sending. vc has none; r-05 has no variant.
const std::vector<VariantReportRow> kVariants{
    {"va", "A", 60, std::nullopt, std::nullopt, 3, 3, 0, 2, 1, 0, 0},
    {"vb", "B", 40, "seg-1", "VIPs", 4, 2, 1, 1, 0, 1, 1},
    {"vc", "C", 0, std::nullopt, std::nullopt, 0, 0, 0, 0, 0, 0, 0},
};

TEST_F(VariantReport, CountsEachVariantsRecipientsOnEveryPage) {
  struct Case {
    std::int64_t page;
    std::int64_t page_size;
    std::vector<std::string> ids;
  };
  // Only recipients with a variant are listed, so r-05 is left out and the total is 7. They come
  // in id order, unlike the report's status order.
  const Case cases[] = {
      {1, 100, {"r-01", "r-02", "r-03", "r-04", "r-06", "r-07", "r-08"}},
      {2, 3, {"r-04", "r-06", "r-07"}},
      {3, 3, {"r-08"}},
      {4, 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "page " << c.page << " size " << c.page_size);
    const auto r = report("c-run", c.page, c.page_size);
    ASSERT_THAT(r, IsOk());
    EXPECT_EQ(r->campaign_id, "c-run");
    EXPECT_EQ(r->campaign_name, "Campaign c-run");
    EXPECT_EQ(r->variant_mode, "weighted");
    // Every page carries the full variant list, in sort_order (va, vb, vc), though the seed
    // inserts them in reverse.
    EXPECT_EQ(r->variants, kVariants);
    EXPECT_EQ(ids(*r), c.ids);
    EXPECT_EQ(r->recipient_total, 7);
    EXPECT_EQ(r->page, c.page);
    EXPECT_EQ(r->page_size, c.page_size);
  }
}

TEST_F(VariantReport, RecipientRowsCarryTheirVariantAndFlags) {
  // In id order, page 2 of size 1 is r-02.
  const auto r = report("c-run", 2, 1);
  ASSERT_THAT(r, IsOk());
  EXPECT_EQ(r->recipients, (std::vector<VariantRecipientRow>{
                               {"r-02", "Amy", "+6000r-02", "va", "A", "ambiguous", true, false, false}}));
  const auto acknowledged = report("c-run", 4, 1);
  ASSERT_THAT(acknowledged, IsOk());
  // r-04's three flags line up with the sent_at, replied_at and opted_out_at values the seed sets;
  // r-02 has only sent_at.
  EXPECT_EQ(acknowledged->recipients, (std::vector<VariantRecipientRow>{
                                          {"r-04", "Bob", "+6000r-04", "vb", "B", "acknowledged", true, true, true}}));
}

TEST_F(VariantReport, CampaignWithoutVariantsGivesEmptyLists) {
  // A campaign with no variants is reported, not refused: mode "single", with empty lists and a
  // total of 0.
  const auto r = report("c-draft", 1, 100);
  ASSERT_THAT(r, IsOk());
  EXPECT_EQ(r->variant_mode, "single");
  EXPECT_TRUE(r->variants.empty());
  EXPECT_TRUE(r->recipients.empty());
  EXPECT_EQ(r->recipient_total, 0);
}

TEST_F(VariantReport, RefusesBadQueriesAndUnknownIds) {
  // This report allows up to 100 rows per page; blank ids are refused before any lookup.
  const VariantReportQuery bad[] = {{"   ", 1, 10}, {"", 1, 10}, {"c-run", 0, 10}, {"c-run", 1, 0}, {"c-run", 1, 101}};
  for (const VariantReportQuery& q : bad) {
    SCOPED_TRACE(::testing::Message() << "'" << q.campaign_id << "' page " << q.page << " size " << q.page_size);
    EXPECT_THAT(load_campaign_variant_report(*app_->state, q),
                IsError(ErrorKind::kValidation, "invalid variant report query"));
  }
  // Padded, archived and unknown ids all give kNotFound.
  for (const char* id : {"c-run ", "c-archived", "c-missing"}) {
    SCOPED_TRACE(id);
    EXPECT_THAT(report(id, 1, 100), IsErrorKind(ErrorKind::kNotFound));
  }
}

}  // namespace
}  // namespace lumapost::campaigns
