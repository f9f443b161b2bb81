// Draft validation and the variant plan: one row per message and boundary, in the order the
// checks reach them.
#include "application/campaigns/drafts/draft_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "application/campaigns/drafts/draft_cases.h"
#include "infrastructure/meta_cloud/template_languages.h"
#include "support/text_builders.h"

namespace lumapost::campaigns {
namespace {

using ::lumapost::testing::DraftCase;
using ::lumapost::testing::repeat;

// A Meta template draft that passes every check.
CampaignDraftInput valid_draft() {
  CampaignDraftInput d;
  d.account_id = "acc";
  d.name = "Spring";
  d.message_body = "Hi {{first_name}}";
  d.meta_template_name = "spring_sale";
  d.meta_template_language = "en_US";
  d.unknown_consent_policy = "exclude";
  d.missing_value_behavior = "block";
  d.variant_mode = "single";
  d.source.source_type = "all_contacts";
  return d;
}

// The shared messages the table rows expect.
constexpr const char* kInterval = "choose a valid campaign restart interval";
constexpr const char* kMonthDay = "monthly campaign restart day must be between 1 and 31";
constexpr const char* kRequired = "campaign account, name, and a message up to 4,096 characters are required";
constexpr const char* kFilters = "invalid campaign recipient filters";
constexpr const char* kTemplateName = "the Meta template name must use lowercase letters, numbers, and underscores";
constexpr const char* kLanguage = "the Meta template language code is invalid";

// Sets enabled, interval, unit and month day together.
void recur(CampaignDraftInput& d, bool enabled, std::int64_t interval, std::string unit,
           std::optional<std::uint32_t> month_day = std::nullopt) {
  d.recurrence = {enabled, interval, std::move(unit), month_day};
}

// Rows follow the order of the checks. An enabled recurrence is checked before everything, so
// "RecurrenceFirst" reports the interval despite a blank account, while a disabled one is skipped.
// Limits are counted in characters: a name of 120 'é' passes, and a trailing space makes it 121,
// which fails. U+3000 counts as blank. The interval may go up to 10,000, and the month day must be
// 1 to 31 but only for unit "month". Consent state lists allow duplicates up to three entries, and
// four fail. For session_text the template and weighted-variant rows do not apply. The header
// config is checked last.
TEST(ValidateCampaignDraft, EachMessageInOrderAndEachBoundary) {
  const DraftCase cases[] = {
      {"Valid", [](auto&) {}, ""},
      {"DisabledRecurrenceUnchecked", [](auto& d) { recur(d, false, 0, "fortnight"); d.account_id = ""; }, kRequired},
      {"RecurrenceFirst", [](auto& d) { recur(d, true, 0, "day"); d.account_id = ""; }, kInterval},
      {"UnknownUnit", [](auto& d) { recur(d, true, 1, "Day"); }, kInterval},
      {"Interval10000", [](auto& d) { recur(d, true, 10'000, "minute"); }, ""},
      {"Interval10001", [](auto& d) { recur(d, true, 10'001, "minute"); }, kInterval},
      {"NegativeInterval", [](auto& d) { recur(d, true, -1, "week"); }, kInterval},
      {"MonthDay31", [](auto& d) { recur(d, true, 1, "month", 31); }, ""},
      {"MonthDay0", [](auto& d) { recur(d, true, 1, "month", 0); }, kMonthDay},
      {"MonthDay32", [](auto& d) { recur(d, true, 1, "month", 32); }, kMonthDay},
      {"MonthDayIgnoredForWeeks", [](auto& d) { recur(d, true, 1, "week", 32); }, ""},
      {"BlankAccount", [](auto& d) { d.account_id = " "; }, kRequired},
      {"Name120", [](auto& d) { d.name = repeat("é", 120); }, ""},
      {"Name121WithTrailingSpace", [](auto& d) { d.name = repeat("é", 120) + " "; }, kRequired},
      {"NameOfSpaces", [](auto& d) { d.name = "\u3000 "; }, kRequired},
      {"Message4096NonAscii", [](auto& d) { d.delivery_mode = "session_text"; d.message_body = repeat("é", 4096); }, ""},
      {"Message4097", [](auto& d) { d.message_body = repeat("é", 4097); }, kRequired},
      {"ConsentPolicyCase", [](auto& d) { d.unknown_consent_policy = "Warn"; }, "invalid unknown consent policy"},
      {"KeepIsNoCampaignValue", [](auto& d) { d.missing_value_behavior = "keep"; }, "invalid missing-value behavior"},
      {"Tags100", [](auto& d) { d.source.filters.tag_ids.assign(100, "t"); }, ""},
      {"Tags101", [](auto& d) { d.source.filters.tag_ids.assign(101, "t"); }, kFilters},
      {"LeadSources101", [](auto& d) { d.source.filters.lead_source_ids.assign(101, "l"); }, kFilters},
      {"BlankTag", [](auto& d) { d.source.filters.tag_ids = {"t", "  "}; }, kFilters},
      {"BlankLeadSource", [](auto& d) { d.source.filters.lead_source_ids = {""}; }, kFilters},
      {"DuplicateStates", [](auto& d) { d.source.filters.consent_states = {"opted_in", "opted_in", "unknown"}; }, ""},
      {"FourStates", [](auto& d) { d.source.filters.consent_states.assign(4, "unknown"); }, kFilters},
      {"StateCase", [](auto& d) { d.source.filters.consent_states = {"Opted_in"}; }, kFilters},
      {"SessionTextSkipsTemplate",
       [](auto& d) { d.delivery_mode = "session_text"; d.meta_template_language = "xx"; d.variant_mode = "weighted"; }, ""},
      {"UnknownDeliveryMode", [](auto& d) { d.delivery_mode = "Meta_template"; }, "invalid campaign delivery mode"},
      {"WeightedBeforeVariants",
       [](auto& d) { d.variant_mode = "weighted"; d.variants.assign(5, CampaignVariantInput{}); d.missing_value_behavior = "empty"; },
       "Meta template campaigns currently require a single message"},
      {"MissingValuesEmpty", [](auto& d) { d.missing_value_behavior = "empty"; },
       "Meta template campaigns must exclude recipients with missing parameters"},
      {"NameTrimmed", [](auto& d) { d.meta_template_name = "  spring_sale "; }, ""},
      {"NameAbsent", [](auto& d) { d.meta_template_name.reset(); }, kTemplateName},
      {"NameUpperCase", [](auto& d) { d.meta_template_name = "Spring_sale"; }, kTemplateName},
      {"NameHyphen", [](auto& d) { d.meta_template_name = "spring-sale"; }, kTemplateName},
      {"Name512", [](auto& d) { d.meta_template_name = repeat("a", 512); }, ""},
      {"Name513", [](auto& d) { d.meta_template_name = repeat("a", 513); }, kTemplateName},
      {"LanguageTrimmed", [](auto& d) { d.meta_template_language = " en_US "; }, ""},
      {"LanguageCase", [](auto& d) { d.meta_template_language = "en_us"; }, kLanguage},
      {"LanguageHyphen", [](auto& d) { d.meta_template_language = "en-US"; }, kLanguage},
      {"LanguageAbsent", [](auto& d) { d.meta_template_language.reset(); }, kLanguage},
      {"ConfigLast", [](auto& d) { d.meta_template_config.header.type = "gif"; }, "the Meta template header type is invalid"},
  };
  ::lumapost::testing::expect_draft_messages(cases, valid_draft(), validate_campaign_draft);
}

// Every code in kMetaTemplateLanguages passes unchanged, so the list and the validator agree.
TEST(ValidateMetaTemplateLanguage, AcceptsEveryListedCodeAsWritten) {
  for (std::string_view code : meta::kMetaTemplateLanguages) {
    SCOPED_TRACE(code);
    EXPECT_TRUE(validate_meta_template_language(code));
  }
}

// A variant with body "Hello" and no segment.
CampaignVariantInput variant(std::string id, std::string name, std::int64_t allocation) {
  return {std::move(id), std::move(name), "Hello", allocation, std::nullopt};
}

// Ids are compared after trimming but case-sensitively, so "a" and " a " collide while "a" and "A"
// do not. Names collide regardless of case, for ASCII and non-ASCII alike. Each allocation must be
// 1 to 99, and that is checked before the total, which must be exactly 100. Only "single" and
// "weighted" are valid modes.
TEST(ValidateCampaignVariants, EachMessageInOrder) {
  constexpr const char* kIds = "variant ids must be unique and contain at most 128 characters";
  constexpr const char* kNames = "variant names must be unique and contain 1 to 40 characters";
  constexpr const char* kAllocation = "weighted variants require allocations from 1 to 99 and no segment";
  constexpr const char* kTotal = "weighted variant allocations must total 100 percent";
  auto with_body = [](CampaignVariantInput v, std::string body) {
    v.body = std::move(body);
    return v;
  };
  // A present but empty segment_id is still a segment, and weighted mode refuses it.
  auto with_segment = [](CampaignVariantInput v) {
    v.segment_id = "";
    return v;
  };
  const struct {
    const char* name;
    const char* mode;
    std::vector<CampaignVariantInput> variants;
    const char* message;
  } cases[] = {
      {"SingleEmpty", "single", {}, ""},
      {"SingleWithOne", "single", {variant("a", "A", 100)}, "single-message campaigns cannot contain variants"},
      {"Segment", "segment", {}, "invalid campaign variant mode"},
      {"WeightedOne", "weighted", {variant("a", "A", 100)}, "variant campaigns require two or three variants"},
      {"WeightedFour", "weighted", std::vector(4, variant("a", "A", 25)), "variant campaigns require two or three variants"},
      {"FiftyFifty", "weighted", {variant("a", "A", 50), variant("b", "B", 50)}, ""},
      {"IdsDifferByCase", "weighted", {variant("a", "A", 50), variant("A", "B", 50)}, ""},
      {"IdsEqualTrimmed", "weighted", {variant("a", "A", 50), variant(" a ", "B", 50)}, kIds},
      {"BlankId", "weighted", {variant(" ", "A", 50), variant("b", "B", 50)}, kIds},
      {"Id128", "weighted", {variant(repeat("é", 128), "A", 50), variant("b", "B", 50)}, ""},
      {"Id129", "weighted", {variant(repeat("é", 129), "A", 50), variant("b", "B", 50)}, kIds},
      {"NamesDifferByAsciiCase", "weighted", {variant("a", "Hello", 50), variant("b", "hELLO", 50)}, kNames},
      {"NamesDifferByNonAsciiCase", "weighted", {variant("a", "été", 50), variant("b", "ÉTÉ", 50)}, kNames},
      {"Name40", "weighted", {variant("a", repeat("é", 40), 50), variant("b", "B", 50)}, ""},
      {"Name41", "weighted", {variant("a", repeat("é", 41), 50), variant("b", "B", 50)}, kNames},
      {"BlankBody", "weighted", {with_body(variant("a", "A", 50), " "), variant("b", "B", 50)},
       "variant messages must contain 1 to 4,096 characters"},
      {"Body4097", "weighted", {with_body(variant("a", "A", 50), repeat("é", 4097)), variant("b", "B", 50)},
       "variant messages must contain 1 to 4,096 characters"},
      {"EmptySegment", "weighted", {with_segment(variant("a", "A", 50)), variant("b", "B", 50)}, kAllocation},
      {"ZeroFoundBeforeTotal", "weighted", {variant("a", "A", 60), variant("b", "B", 40), variant("c", "C", 0)},
       kAllocation},
      {"Hundred", "weighted", {variant("a", "A", 100), variant("b", "B", 0)}, kAllocation},
      {"FiftyFortyNine", "weighted", {variant("a", "A", 50), variant("b", "B", 49)}, kTotal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto plan = validate_campaign_variants(c.mode, c.variants);
    EXPECT_EQ(plan ? "" : plan.error().detail(), c.message);
  }
}

// The plan trims ids and names but keeps the body as written. Allocations are also listed on their
// own as {30, 70}, and the plan for "single" with no variants equals a default-built plan.
TEST(ValidateCampaignVariants, PlanHoldsTrimmedIdsAndNamesAndTheBodyAsSent) {
  auto plan = validate_campaign_variants(
      "weighted", {{" a ", " First ", " Hi ", 30, std::nullopt}, {"b", "Second", "Yo", 70, std::nullopt}});
  ASSERT_TRUE(plan) << plan.error().detail();
  const CampaignVariantPlan expected{
      true,
      {{"a", "First", " Hi ", std::nullopt, 30}, {"b", "Second", "Yo", std::nullopt, 70}},
      {30, 70},
  };
  EXPECT_EQ(*plan, expected);
  EXPECT_EQ(validate_campaign_variants("single", {}).value(), CampaignVariantPlan{});
}

// Absent, empty and whitespace-only texts, including a no-break space, give none; otherwise the
// text is trimmed, and a 10,000-character text comes back whole.
TEST(TrimmedOptionalText, NoneForAbsentOrBlankElseTrimmed) {
  EXPECT_EQ(trimmed_optional_text(std::nullopt), std::nullopt);
  EXPECT_EQ(trimmed_optional_text(""), std::nullopt);
  EXPECT_EQ(trimmed_optional_text(" \u00a0 "), std::nullopt);
  EXPECT_EQ(trimmed_optional_text("  word "), "word");
  const std::string long_text(10'000, 'x');
  EXPECT_EQ(trimmed_optional_text(long_text), long_text);
}

}  // namespace
}  // namespace lumapost::campaigns
