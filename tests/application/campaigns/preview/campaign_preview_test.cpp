// The preview summary over classified recipients, and the whole preview over the database.
#include "application/campaigns/preview/campaign_preview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/expected_matchers.h"
#include "support/seed_rows.h"
#include "support/test_app.h"

namespace lumapost::campaigns {
namespace {

using testing::IsError;
using testing::IsOk;

// Every row shares one destination; only the exclusion reason, consent and variant vary.
ClassifiedRecipient classified(std::optional<std::string_view> reason, AudienceConsent consent,
                               std::optional<std::string> variant = std::nullopt) {
  ClassifiedRecipient r;
  r.row.destination = "+60123456789";
  r.row.consent = consent;
  r.exclusion_reason = reason;
  r.variant_id = variant;
  return r;
}

TEST(SummarizeCampaignPreview, CountsEveryOutcomeWhereItBelongs) {
  using C = AudienceConsent;
  // Included rows are those without a reason: indexes 0, 1, 2 and 9. Eligible counts only the
  // included opted-in ones (0, 2, 9), giving 3. Unknown consent counts both the included and the
  // excluded unknown, giving 2. missing_value counts only toward total and excluded.
  const std::vector<ClassifiedRecipient> recipients = {
      classified(std::nullopt, C::kOptedIn, "a"),  classified(std::nullopt, C::kUnknown, "b"),
      classified(std::nullopt, C::kOptedIn, "a"),  classified("missing_value", C::kOptedIn, "b"),
      classified("invalid", C::kOptedIn),          classified("duplicate", C::kOptedIn),
      classified("suppressed", C::kOptedIn),       classified("opted_out", C::kOptedOut),
      classified("unknown_consent", C::kUnknown),  classified(std::nullopt, C::kOptedIn, "gone"),
  };
  // The allocations do not enter the counts; those come from each recipient's variant id.
  const std::vector<PlannedVariant> variants = {{"a", "A", "", {}, 60}, {"b", "B", "", {}, 40}};
  const CampaignPreview p = summarize_campaign_preview(recipients, "block", variants);
  EXPECT_EQ(p.summary, (AudienceSummary{.total = 10, .eligible = 3, .unknown_consent = 2, .opted_out = 1,
                                        .suppressed = 1, .invalid = 1, .duplicates = 1}));
  EXPECT_EQ(p.included, 4);
  EXPECT_EQ(p.excluded, 6);
  // Only included recipients count, and only ids in the plan: the excluded "b" and the unknown id
  // "gone" add nothing.
  EXPECT_EQ(p.variants, (std::vector<VariantAssignment>{{"a", "A", 2}, {"b", "B", 1}}));
  // Policy "block" with any unknown-consent recipient raises this reason.
  EXPECT_EQ(p.block_reasons, std::vector<std::string>{"unknown_consent"});
  EXPECT_FALSE(p.can_finalize);
  // With fewer than 100 recipients, every one is listed, excluded rows included.
  EXPECT_EQ(p.recipients.size(), 10U);
  EXPECT_EQ(p.recipients[3].exclusion_reason, "missing_value");
  EXPECT_EQ(p.recipients[3].variant_id, "b");
  // Consent is given as text in the listed rows.
  EXPECT_EQ(p.recipients[7].consent, "opted_out");
}

// no_eligible_recipients is raised only when nothing is included: one unknown row included under
// warn raises nothing. Unknown consent blocks only under "block", and the reasons keep a fixed
// order.
TEST(SummarizeCampaignPreview, BlockReasonsInTheirOrder) {
  using C = AudienceConsent;
  const struct {
    const char* name;
    std::vector<ClassifiedRecipient> recipients;
    const char* policy;
    std::vector<std::string> reasons;
  } cases[] = {
      {"Empty", {}, "warn", {"no_eligible_recipients"}},
      {"UnknownIncludedUnderWarn", {classified(std::nullopt, C::kUnknown)}, "warn", {}},
      {"AllUnknownUnderBlock", {classified("unknown_consent", C::kUnknown)}, "block",
       {"no_eligible_recipients", "unknown_consent"}},
      {"UnknownExcludedUnderExclude",
       {classified(std::nullopt, C::kOptedIn), classified("unknown_consent", C::kUnknown)}, "exclude", {}},
      {"Everything",
       {classified("unknown_consent", C::kUnknown), classified("variant_unassigned", C::kOptedIn)}, "block",
       {"no_eligible_recipients", "unknown_consent", "variant_unassigned"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // No variants are planned, so only recipients and policy matter.
    const CampaignPreview p = summarize_campaign_preview(c.recipients, c.policy, {});
    EXPECT_EQ(p.block_reasons, c.reasons);
    // Finalizing is allowed exactly when no block reason is raised.
    EXPECT_EQ(p.can_finalize, c.reasons.empty());
  }
}

TEST(SummarizeCampaignPreview, KeepsTheFirstHundredAndCountsAll) {
  std::vector<ClassifiedRecipient> recipients;
  // Every third of 150 rows (i = 0, 3, …, 147) is invalid: 50 invalid and 100 included.
  for (int i = 0; i < 150; ++i) {
    recipients.push_back(classified(i % 3 == 0 ? std::optional<std::string_view>("invalid") : std::nullopt,
                                    AudienceConsent::kOptedIn));
    recipients.back().row.display_name = std::to_string(i);
  }
  const CampaignPreview p = summarize_campaign_preview(recipients, "warn", {});
  // The list keeps the first 100 in input order, excluded rows among them, while the counts cover
  // all 150.
  ASSERT_EQ(p.recipients.size(), 100U);
  EXPECT_EQ(p.recipients.front().display_name, "0");
  EXPECT_EQ(p.recipients.back().display_name, "99");
  EXPECT_EQ(p.summary.total, 150);
  EXPECT_EQ(p.summary.invalid, 50);
  EXPECT_EQ(p.included, 100);
}

class BuildCampaignPreview : public testing::TestAppFixture {};

TEST_F(BuildCampaignPreview, InvalidDraftResolvesNoAudience) {
  CampaignDraftInput d;
  d.account_id = "account-1";
  d.name = "N";
  d.message_body = "M";
  d.delivery_mode = "session_text";
  d.unknown_consent_policy = "warn";
  d.missing_value_behavior = "empty";
  d.variant_mode = "weighted";
  // A single variant under weighted mode, which the validation refuses.
  d.variants = {{"a", "A", "a", 100, std::nullopt}};
  d.source.source_type = "import_session";
  d.source.entity_id = "nowhere";  // would be NOT_FOUND if it were resolved
  // Validation fails before the audience is resolved, so the missing import session is never
  // reached.
  EXPECT_THAT(build_campaign_preview(state_, d),
              IsError(ErrorKind::kValidation, "variant campaigns require two or three variants"));
  d.variant_mode = "single";
  d.variants.clear();
  // Once the draft is valid, resolution runs and the unknown import session gives not found.
  EXPECT_THAT(build_campaign_preview(state_, d), IsError(ErrorKind::kNotFound, ""));
}

}  // namespace
}  // namespace lumapost::campaigns
