// One contact row against one filter set: kinds of condition combine with AND, entries of a
// list with OR, and texts compare whole and exactly.
#include "application/campaigns/drafts/audience_filters.h"

#include <gtest/gtest.h>

#include <string>

namespace lumapost::campaigns {
namespace {

using Variables = std::map<std::string, std::string, std::less<>>;

// The contact's tag ids joined by kTagIdSeparator, in the form the filter reads from "_tag_ids".
const std::string kTags = std::string("t1") + kTagIdSeparator + "t2" + kTagIdSeparator + "t3";

// A contact with a lead source, three tags, a language, a country and a customer type.
const Variables kFull = {{"_source_id", "ls1"},      {"_tag_ids", kTags},    {"_language", "English"},
                         {"_country", "60"},          {"_customer_type", "vip"}, {"first_name", "Ann"}};
// A contact with none of them: the hidden keys hold empty texts.
const Variables kBare = {{"_source_id", ""}, {"_tag_ids", ""}, {"_language", ""}, {"_country", ""}, {"_customer_type", ""}};

// Default filters changed by `set`, which keeps each table row a single expression.
CampaignFilters with(auto&& set) {
  CampaignFilters f;
  set(f);
  return f;
}

// `consent` is the stored consent text and `row` the contact's variables; a pointer lets rows
// share the maps.
struct Case {
  const char* name;
  CampaignFilters filters;
  const char* consent;
  const Variables* row;
  bool passes;
};

// Rows pin these rules: stored consent outside the known states ("pending") counts as unknown; a
// consent_states list overrides consent_state; an empty language filter admits only contacts whose
// language is present and empty, while a missing key fails; and a tag must equal a whole id, so
// "t" does not match "t1".
TEST(MatchAudienceFilters, CombinesKindsWithAndEntriesWithOrAndComparesExactly) {
  const Variables empty;
  const Case cases[] = {
      {"NoConditionsAdmitsAll", {}, "garbage", &empty, true},
      {"StatesAdmitListedConsent", with([](auto& f) { f.consent_states = {"opted_in", "unknown"}; }), "opted_in", &kFull, true},
      {"OtherStoredConsentIsUnknown", with([](auto& f) { f.consent_states = {"opted_in", "unknown"}; }), "pending", &kFull, true},
      {"StatesRefuseUnlistedConsent", with([](auto& f) { f.consent_states = {"opted_in", "unknown"}; }), "opted_out", &kFull, false},
      {"StatesOverrideSingleState",
       with([](auto& f) { f.consent_states = {"opted_out"}; f.consent_state = "opted_in"; }), "opted_in", &kFull, false},
      {"SingleStateWhenNoList", with([](auto& f) { f.consent_state = "opted_in"; }), "opted_in", &kFull, true},
      {"SingleStateRefusesOther", with([](auto& f) { f.consent_state = "opted_in"; }), "unknown", &kFull, false},
      {"ConsentNotCaseFolded", with([](auto& f) { f.consent_state = "OPTED_IN"; }), "opted_in", &kFull, false},
      {"LeadSourceEitherId", with([](auto& f) { f.lead_source_ids = {"ls0", "ls1"}; }), "unknown", &kFull, true},
      {"LeadSourceNoneFails", with([](auto& f) { f.lead_source_ids = {"ls1"}; }), "unknown", &kBare, false},
      {"LeadSourceMissingKeyFails", with([](auto& f) { f.lead_source_ids = {"ls1"}; }), "unknown", &empty, false},
      {"OneOfThreeTagsListed", with([](auto& f) { f.tag_ids = {"x", "t3"}; }), "unknown", &kFull, true},
      {"MiddleTagListed", with([](auto& f) { f.tag_ids = {"t2"}; }), "unknown", &kFull, true},
      {"TagPrefixIsNoMatch", with([](auto& f) { f.tag_ids = {"t"}; }), "unknown", &kFull, false},
      {"NoTagsFails", with([](auto& f) { f.tag_ids = {"t1"}; }), "unknown", &kBare, false},
      {"EmptyTagEntryMatchesNoTagless", with([](auto& f) { f.tag_ids = {"t9"}; }), "unknown", &kBare, false},
      {"TagsAndLeadSourceBothNeeded",
       with([](auto& f) { f.tag_ids = {"t1"}; f.lead_source_ids = {"ls2"}; }), "unknown", &kFull, false},
      {"LanguageExact", with([](auto& f) { f.preferred_language = "English"; }), "unknown", &kFull, true},
      {"LanguageNotCaseFolded", with([](auto& f) { f.preferred_language = "english"; }), "unknown", &kFull, false},
      {"EmptyLanguageMatchesOnlyWithout", with([](auto& f) { f.preferred_language = ""; }), "unknown", &kBare, true},
      {"EmptyLanguageRefusesWith", with([](auto& f) { f.preferred_language = ""; }), "unknown", &kFull, false},
      {"LanguageMissingKeyFails", with([](auto& f) { f.preferred_language = ""; }), "unknown", &empty, false},
      {"CountryDigits", with([](auto& f) { f.country_calling_code = "60"; }), "unknown", &kFull, true},
      {"CountryPlusNoMatch", with([](auto& f) { f.country_calling_code = "+60"; }), "unknown", &kFull, false},
      {"CustomerTypeNotTrimmed", with([](auto& f) { f.customer_type = "vip "; }), "unknown", &kFull, false},
      {"AllKindsTogether",
       with([](auto& f) {
         f.consent_states = {"opted_in"};
         f.lead_source_ids = {"ls1"};
         f.tag_ids = {"t2"};
         f.preferred_language = "English";
         f.country_calling_code = "60";
         f.customer_type = "vip";
       }),
       "opted_in", &kFull, true},
  };
  // Each row runs independently; SCOPED_TRACE names the failing row.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(match_audience_filters(c.consent, *c.row, c.filters), c.passes);
  }
}

}  // namespace
}  // namespace lumapost::campaigns
