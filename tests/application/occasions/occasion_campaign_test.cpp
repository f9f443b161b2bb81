// The campaign an occasion builds for one language: its name within the campaign limit, and its
// save and finalisation under the reserved id.
#include "application/occasions/occasion_campaign.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/occasions/occasion_app_fixture.h"
#include "application/occasions/occasion_templates.h"
#include "infrastructure/text/text_rules.h"
#include "support/text_builders.h"

namespace lumapost::occasions {
namespace {

using lumapost::testing::IsError;
using lumapost::testing::IsOk;
using lumapost::testing::IsOkAndHolds;
using lumapost::testing::repeat;

// The name is the rule name, " · " and the label, with the rule name cut by code points until the
// whole fits. The full-length expected names are 120 code points, for example 107 + 3 + 10, so a
// 108-character rule name loses one character.
TEST(OccasionCampaignName, RuleNamePartIsCutUntilTheNameFits) {
  const struct {
    const char* name;
    std::string rule_name;
    const char* label;
    std::string expected;
  } kCases[] = {
      {"Short", "Birthday wishes", "2025-03-14", "Birthday wishes · 2025-03-14"},
      {"ExactlyFits", repeat("a", 107), "2025-03-14", repeat("a", 107) + " · 2025-03-14"},
      {"OneOver", repeat("a", 108), "2025-03-14", repeat("a", 107) + " · 2025-03-14"},
      {"LongestRuleName", repeat("a", 120), "2025-03-14", repeat("a", 107) + " · 2025-03-14"},
      {"CutAtCodePoints", repeat("\u00E9", 120), "Test", repeat("\u00E9", 113) + " · Test"},
      {"WideCharacters", repeat("\U0001F382", 119), "Test", repeat("\U0001F382", 113) + " · Test"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string name = occasion_campaign_name(c.rule_name, c.label);
    EXPECT_EQ(name, c.expected);
    // Because code points are counted rather than bytes, 113 two-byte é or 113 four-byte emoji fit
    // before " · Test", the same as plain letters.
    EXPECT_LE(count_code_points(name), kMaxOccasionCampaignName);
  }
}

// default_variant resolves the templates of the fixture's rule and takes the first variant. After
// a recorded failure it returns an empty one.
class CreateOccasionCampaign : public testing::OccasionAppFixture {
 protected:
  OccasionTemplateVariant default_variant() {
    // The lock ends with this method, so it is released before the campaign is created through the
    // same state_.
    auto db = state_.db->lock();
    auto variants = resolve_occasion_templates(*db, rule());
    EXPECT_THAT(variants, IsOk());
    return variants.has_value() ? variants->front() : OccasionTemplateVariant{};
  }
};

// The 120 'n' are cut to 113, which with " · Test" makes 120 code points. The campaign is
// finalised and running with one recipient, and no row ties it to an occasion run.
TEST_F(CreateOccasionCampaign, LongRuleNameStillMakesASentCampaign) {
  contact("c-1");
  SaveOccasionInput long_name = rule();
  long_name.name = repeat("n", 120);
  const std::vector<std::string> contacts{"c-1"};
  EXPECT_THAT(create_occasion_campaign(state_, long_name, default_variant(), contacts, kNow, "Test", "campaign-x"),
              IsOkAndHolds(std::string("campaign-x")));
  EXPECT_EQ(text("SELECT name || '|' || status || '|' || delivery_mode || '|' || meta_template_name || '|' || "
                 "missing_value_behavior || '|' || variant_mode FROM campaigns WHERE id = 'campaign-x'"),
            repeat("n", 113) + " · Test|running|meta_template|birthday_wishes|block|single");
  EXPECT_EQ(count("SELECT count(*) FROM campaign_recipients WHERE campaign_id = 'campaign-x'"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM occasion_run_campaigns"), 0);
}

// The only recipient is opted out, so finalisation finds no eligible recipient. The campaign row
// still remains as a draft, so the save is not undone by the failed finalisation.
TEST_F(CreateOccasionCampaign, FailedFinalisationLeavesTheSavedDraft) {
  contact("c-1", "opted_out");
  const std::vector<std::string> contacts{"c-1"};
  EXPECT_THAT(create_occasion_campaign(state_, rule(), default_variant(), contacts, kNow, "Test", "campaign-x"),
              IsError(ErrorKind::kConflict, "campaign safety checks blocked finalization: no_eligible_recipients"));
  EXPECT_EQ(text("SELECT status FROM campaigns WHERE id = 'campaign-x'"), "draft");
}

}  // namespace
}  // namespace lumapost::occasions
