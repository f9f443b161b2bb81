// Classification: the exclusion precedence, the seen set, FNV buckets, variants and the Meta path.
#include "application/campaigns/preview/recipient_classification.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumapost::campaigns {
namespace {

// Every row sets first_name to "Ann" and never sets "extra", so {{extra}} is always the missing
// value.
AudienceRow row(std::string destination, AudienceConsent consent = AudienceConsent::kOptedIn,
                bool suppressed = false) {
  AudienceRow r;
  r.destination = std::move(destination);
  r.display_name = "N";
  r.consent = consent;
  r.suppressed = suppressed;
  r.variables.set("first_name", "Ann");
  return r;
}

// Under "empty" the unset {{extra}} renders as nothing, giving "Hi Ann"; under "block" it excludes
// the row as missing_value.
CampaignDraftInput draft(std::string policy = "warn", std::string missing = "empty") {
  CampaignDraftInput d;
  d.message_body = "Hi {{first_name}}{{extra}}";
  d.delivery_mode = "session_text";
  d.unknown_consent_policy = std::move(policy);
  d.missing_value_behavior = std::move(missing);
  return d;
}

// Variant n gets id "vn" and body "Vn {{first_name}}", has no segment, and takes allocations[n-1].
CampaignVariantPlan weighted(std::vector<std::uint8_t> allocations) {
  CampaignVariantPlan plan{true, {}, allocations};
  for (std::size_t i = 0; i < allocations.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    plan.variants.push_back({"v" + n, "Variant " + n, "V" + n + " {{first_name}}", std::nullopt, allocations[i]});
  }
  return plan;
}

std::vector<std::optional<std::string_view>> reasons(const std::vector<ClassifiedRecipient>& out) {
  std::vector<std::optional<std::string_view>> r;
  for (const auto& c : out) r.push_back(c.exclusion_reason);
  return r;
}

// An independent FNV-1a 64 for the expected buckets.
std::uint32_t expected_bucket(const std::string& normalized) {
  // FNV-1a 64-bit offset basis.
  std::uint64_t h = 14695981039346656037ULL;
  // XOR each byte, then multiply by the FNV-1a 64-bit prime, wrapping in 64 bits.
  for (unsigned char c : normalized) h = (h ^ c) * 1099511628211ULL;
  // Reduces to a bucket in 0..99.
  return static_cast<std::uint32_t>(h % 100);
}

TEST(ClassifyCampaignRecipients, ExclusionPrecedence) {
  using C = AudienceConsent;
  // Spaces, hyphens and parentheses are stripped, and later repeats become duplicates. "+1234567"
  // passes while "+123456", a missing plus, a letter or an empty string fail. Invalid rows never
  // claim a destination. A suppressed row does claim one. Suppressed comes before opted_out, and
  // opted_out before missing_value. The policy is compared case-sensitively, so "Warn" excludes.
  const struct {
    const char* name;
    std::vector<AudienceRow> rows;
    std::string policy;
    std::string missing;
    std::vector<std::optional<std::string_view>> reasons;
  } cases[] = {
      {"SeparatorsNormalizeAndRepeatIsDuplicate",
       {row(" +60 12-345 6789 "), row("+60123456789"), row("(+60)123456789")},
       "warn", "empty", {std::nullopt, "duplicate", "duplicate"}},
      {"InvalidForms",
       {row("+1234567"), row("+123456"), row("60123456789"), row("+6012345678x"), row("")},
       "warn", "empty", {std::nullopt, "invalid", "invalid", "invalid", "invalid"}},
      {"InvalidRowsNeverEnterTheSeenSet", {row("+123456"), row("+123456")}, "warn", "empty", {"invalid", "invalid"}},
      {"SuppressedClaimsItsDestination",
       {row("+60123456789", C::kOptedIn, true), row("+60123456789")}, "warn", "empty", {"suppressed", "duplicate"}},
      {"SuppressedBeforeOptedOut", {row("+60123456789", C::kOptedOut, true)}, "warn", "empty", {"suppressed"}},
      {"OptedOut", {row("+60123456789", C::kOptedOut)}, "warn", "empty", {"opted_out"}},
      {"UnknownUnderWarnGoesOn", {row("+60123456789", C::kUnknown)}, "warn", "empty", {std::nullopt}},
      {"UnknownUnderExclude", {row("+60123456789", C::kUnknown)}, "exclude", "empty", {"unknown_consent"}},
      {"UnknownUnderBlock", {row("+60123456789", C::kUnknown)}, "block", "empty", {"unknown_consent"}},
      {"UnknownUnderWarnCase", {row("+60123456789", C::kUnknown)}, "Warn", "empty", {"unknown_consent"}},
      {"MissingOnlyUnderBlock", {row("+60123456789")}, "warn", "block", {"missing_value"}},
      {"MissingUnderEmptyIncluded", {row("+60123456789")}, "warn", "empty", {std::nullopt}},
      {"OptedOutBeforeMissing", {row("+60123456789", C::kOptedOut)}, "warn", "block", {"opted_out"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty plan, so no row gets a variant.
    const auto out = classify_campaign_recipients(c.rows, draft(c.policy, c.missing), {});
    EXPECT_EQ(reasons(out), c.reasons);
    for (const auto& r : out) {
      EXPECT_EQ(r.rendered_body, "Hi Ann");  // excluded rows are rendered too
      EXPECT_EQ(r.variant_id, std::nullopt);
    }
  }
  const auto out = classify_campaign_recipients({row(" +60 12-345 6789 ")}, draft(), {});
  // The normalized form is kept apart; the row's own destination stays as typed.
  EXPECT_EQ(out[0].normalized_destination, "+60123456789");
  EXPECT_EQ(out[0].row.destination, " +60 12-345 6789 ");
}

TEST(ClassifyCampaignRecipients, WeightedBucketsPickTheVariant) {
  // Fixed values that pin the hash to the independent FNV-1a above.
  EXPECT_EQ(destination_bucket("+60123456789"), 47U);
  EXPECT_EQ(destination_bucket("+60172221188"), 92U);
  std::vector<AudienceRow> rows;
  // 40 distinct valid destinations: 1000 to 2443 in steps of 37.
  for (int i = 0; i < 40; ++i) rows.push_back(row("+6012000" + std::to_string(1000 + i * 37)));
  for (const std::vector<std::uint8_t>& allocations :
       {std::vector<std::uint8_t>{50, 50}, std::vector<std::uint8_t>{30, 30, 40}}) {
    SCOPED_TRACE(allocations.size());
    const CampaignVariantPlan plan = weighted(allocations);
    const auto out = classify_campaign_recipients(rows, draft(), plan);
    for (const auto& r : out) {
      const std::uint32_t bucket = expected_bucket(r.normalized_destination);
      std::size_t expected = 0;
      // Walks the running sum of allocations. For 30/30/40 and bucket 65: 65 ≥ 30 moves to index 1
      // (sum 60), 65 ≥ 60 moves to index 2 (sum 100), and then it stops at v3. The allocations
      // total 100 and buckets stay below 100, so the index never passes the end.
      for (std::uint32_t sum = allocations[0]; bucket >= sum; sum += allocations[++expected]) {
      }
      ASSERT_EQ(r.variant_id, plan.variants[expected].id) << r.normalized_destination << " bucket " << bucket;
      EXPECT_EQ(r.variant_name, plan.variants[expected].name);
      // The variant's body replaces the draft body.
      EXPECT_EQ(r.rendered_body, "V" + std::to_string(expected + 1) + " Ann");
    }
  }
}

TEST(ClassifyCampaignRecipients, VariantKeptOnMissingValueDroppedOnEarlierExclusionAndUncovered) {
  CampaignVariantPlan plan = weighted({50, 50});
  // v2's body names a variable no row sets.
  plan.variants[1].body = "V2 {{nothing}}";
  const auto out = classify_campaign_recipients(
      {row("+60172221188"), row("+60123456789", AudienceConsent::kOptedOut)}, draft("warn", "block"), plan);
  EXPECT_EQ(out[0].exclusion_reason, "missing_value");
  // A missing_value exclusion keeps the variant it was found under.
  EXPECT_EQ(out[0].variant_id, "v2");
  EXPECT_EQ(out[1].exclusion_reason, "opted_out");
  EXPECT_EQ(out[1].variant_id, std::nullopt);
  // An earlier exclusion renders the draft body, not a variant's.
  EXPECT_EQ(out[1].rendered_body, "Hi Ann");

  const CampaignVariantPlan short_plan = weighted({40, 30});  // buckets 70 to 99 uncovered
  // Bucket 92 falls past the covered 70, so the row is excluded with no variant.
  const auto uncovered = classify_campaign_recipients({row("+60172221188")}, draft("warn", "block"), short_plan);
  EXPECT_EQ(uncovered[0].exclusion_reason, "variant_unassigned");
  EXPECT_EQ(uncovered[0].variant_id, std::nullopt);
}

TEST(ClassifyCampaignRecipients, MetaPathSubstitutesBodyParametersAndChecksTheRest) {
  CampaignDraftInput d = draft("warn", "block");
  d.delivery_mode = "meta_template";
  d.message_body = "Hi {{1}}, {{2}} {{first_name}}";
  // Placeholders {{1}} and {{2}} map to templates; "{{ city }}" resolves despite the spaces inside
  // the braces.
  d.meta_template_config.body_parameters = {{"1", "{{first_name}}"}, {"2", "{{ city }}"}};
  AudienceRow kl = row("+60123456789");
  kl.variables.set("city", "KL");
  AudienceRow blank = row("+60172221188");
  blank.variables.set("city", "  ");
  const auto out = classify_campaign_recipients({kl, blank}, d, {});
  // Only the mapped parameters are rendered; the body's own {{first_name}} stays literal.
  EXPECT_EQ(out[0].rendered_body, "Hi Ann, KL {{first_name}}");
  EXPECT_EQ(out[0].exclusion_reason, std::nullopt);
  EXPECT_EQ(out[1].exclusion_reason, "missing_value");  // blank after trimming

  // A header parameter, a location lacking its name, a quick-reply value or flow data that names
  // an unset variable each make the row missing_value. A complete location, or a voice-call button
  // whose value is blank, does not.
  const struct {
    const char* name;
    std::function<void(templates::MetaTemplateConfig&)> change;
    bool missing;
  } cases[] = {
      {"HeaderParameter", [](auto& c) { c.header.parameter = {{"h", "{{nobody}}"}}; }, true},
      {"LocationName", [](auto& c) { c.header.type = "location"; c.header.latitude = "1"; c.header.longitude = "2";
                                     c.header.location_address = "x"; }, true},
      {"LocationComplete", [](auto& c) { c.header.type = "location"; c.header.latitude = "1"; c.header.longitude = "2";
                                         c.header.location_name = "n"; c.header.location_address = "{{city}}"; }, false},
      {"QuickReplyValue", [](auto& c) { c.buttons = {{"quick_reply", "Yes", "{{nobody}}", {}, {}, ""}}; }, true},
      {"BlankVoiceCallSkipped", [](auto& c) { c.buttons = {{"voice_call", "Call", " ", {}, 10, ""}}; }, false},
      {"FlowData", [](auto& c) { c.buttons = {{"flow", "Go", "{{city}}", {}, {}, "{{nobody}}"}}; }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CampaignDraftInput with = d;
    // Only {{1}} stays mapped, and the "false" cases show that the unmapped {{2}} in the body is
    // not reported as missing.
    with.meta_template_config.body_parameters = {{"1", "{{first_name}}"}};
    c.change(with.meta_template_config);
    const auto result = classify_campaign_recipients({kl}, with, {});
    // Checks only whether the reason is missing_value.
    EXPECT_EQ(result[0].exclusion_reason == std::optional<std::string_view>("missing_value"), c.missing);
  }

  // Without body parameters the plain renderer runs and the header is not examined.
  CampaignDraftInput plain = d;
  // With no body parameters the plain renderer runs on the body alone, so the header's unset
  // variable is ignored.
  plain.meta_template_config.body_parameters.clear();
  plain.meta_template_config.header.parameter = {{"h", "{{nobody}}"}};
  plain.message_body = "Hi {{first_name}}";
  EXPECT_EQ(classify_campaign_recipients({kl}, plain, {})[0].exclusion_reason, std::nullopt);
}

}  // namespace
}  // namespace lumapost::campaigns
