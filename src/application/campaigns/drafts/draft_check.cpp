/*
 * Checks a composed campaign and its weighted variants before anything is stored.
 * `validate_campaign_draft` runs recurrence, required texts, policy words and source filters, then
 * branches on the delivery mode; template drafts go on through `check_meta_template_draft` to the
 * Meta name, language and configuration checks. `validate_campaign_variants` builds the
 * `CampaignVariantPlan` while it checks each variant in input order, and it tests the allocation
 * total only after every variant has passed. Each check answers at its first failure.
 */
#include "application/campaigns/drafts/draft_check.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <span>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "application/campaigns/drafts/meta_config_check.h"
#include "infrastructure/meta_cloud/meta_text.h"
#include "infrastructure/meta_cloud/template_languages.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::campaigns {
namespace {

constexpr std::int64_t kMaxInterval = 10'000;
constexpr std::uint32_t kMaxMonthDay = 31;
constexpr std::size_t kMaxName = 120;
constexpr std::size_t kMaxMessage = 4096;
constexpr std::size_t kMaxFilterIds = 100;
constexpr std::size_t kMaxConsentStates = 3;
constexpr std::size_t kMaxVariantId = 128;
constexpr std::size_t kMaxVariantName = 40;
constexpr std::int64_t kMaxAllocation = 99;
constexpr std::int64_t kAllocationTotal = 100;

constexpr std::array<std::string_view, 6> kRecurrenceUnits = {"minute", "hour", "day", "week", "month", "year"};
constexpr std::array<std::string_view, 3> kConsentStates = {"opted_in", "opted_out", "unknown"};

Status invalid(std::string_view message) { return fail(AppError::validation(std::string(message))); }

// Blank means nothing is left after Unicode white space is trimmed, so a body of only spaces and
// line breaks counts as blank.
bool blank(std::string_view text) { return trim_unicode(text).empty(); }

bool one_of(std::string_view text, std::span<const std::string_view> words) {
  return std::ranges::find(words, text) != words.end();
}

// Counts code points, not bytes: "été" is 5 bytes but 3 code points.
bool within(std::string_view text, std::size_t max) { return count_code_points(text) <= max; }

// A disabled recurrence passes whatever its interval, unit or month day hold. The month day is
// range-checked only for the "month" unit and only when it is present; under other units it is not
// checked.
Status check_recurrence(const CampaignRecurrenceInput& recurrence) {
  if (!recurrence.enabled) return {};
  if (recurrence.interval < 1 || recurrence.interval > kMaxInterval || !one_of(recurrence.unit, kRecurrenceUnits))
    return invalid("choose a valid campaign restart interval");
  if (recurrence.unit == "month" && recurrence.month_day &&
      (*recurrence.month_day < 1 || *recurrence.month_day > kMaxMonthDay))
    return invalid("monthly campaign restart day must be between 1 and 31");
  return {};
}

// The single `consent_state` is not checked here, only the `consent_states` list. That list may
// repeat a word, as long as it has at most three entries.
bool filters_pass(const CampaignFilters& filters) {
  auto none_blank = [](const std::vector<std::string>& ids) {
    return std::ranges::none_of(ids, [](const std::string& id) { return blank(id); });
  };
  return filters.lead_source_ids.size() <= kMaxFilterIds && filters.tag_ids.size() <= kMaxFilterIds &&
         filters.consent_states.size() <= kMaxConsentStates && none_blank(filters.lead_source_ids) &&
         none_blank(filters.tag_ids) &&
         std::ranges::all_of(filters.consent_states, [](const std::string& s) { return one_of(s, kConsentStates); });
}

// An absent template name or language is checked as an empty text, so it fails that check rather
// than being skipped.
Status check_meta_template_draft(const CampaignDraftInput& draft) {
  if (draft.variant_mode != "single") return invalid("Meta template campaigns currently require a single message");
  if (draft.missing_value_behavior != "block")
    return invalid("Meta template campaigns must exclude recipients with missing parameters");
  LP_TRY_STATUS(validate_meta_template_name(draft.meta_template_name.value_or("")));
  LP_TRY_STATUS(validate_meta_template_language(draft.meta_template_language.value_or("")));
  return validate_campaign_meta_config(draft);
}

// The full Unicode lower-case mapping of the root locale ("ÉTÉ" and "été" are one name).
std::string unicode_lower(std::string_view text) {
  std::string lowered;
  // The root locale applies no language-specific rules, such as the Turkish dotted and dotless i,
  // so the same input always lowers the same way.
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(lowered);
  return lowered;
}

}  // namespace

Status validate_campaign_draft(const CampaignDraftInput& draft) {
  LP_TRY_STATUS(check_recurrence(draft.recurrence));
  // The name's length is counted on the text as sent, untrimmed, although the stored name is
  // trimmed later.
  if (blank(draft.account_id) || blank(draft.name) || !within(draft.name, kMaxName) || blank(draft.message_body) ||
      !within(draft.message_body, kMaxMessage))
    return invalid("campaign account, name, and a message up to 4,096 characters are required");
  static constexpr std::array<std::string_view, 3> kConsentPolicies = {"warn", "block", "exclude"};
  if (!one_of(draft.unknown_consent_policy, kConsentPolicies)) return invalid("invalid unknown consent policy");
  if (draft.missing_value_behavior != "empty" && draft.missing_value_behavior != "block")
    return invalid("invalid missing-value behavior");
  if (!filters_pass(draft.source.filters)) return invalid("invalid campaign recipient filters");
  // "session_text" needs no template checks. Any mode word other than the two listed fails, but
  // only after every earlier check has passed.
  if (draft.delivery_mode == "session_text") return {};
  if (draft.delivery_mode == "meta_template") return check_meta_template_draft(draft);
  return invalid("invalid campaign delivery mode");
}

Result<CampaignVariantPlan> validate_campaign_variants(std::string_view variant_mode,
                                                       const std::vector<CampaignVariantInput>& variants) {
  if (variant_mode == "single") {
    if (!variants.empty()) return fail(AppError::validation("single-message campaigns cannot contain variants"));
    return CampaignVariantPlan{};
  }
  if (variant_mode != "weighted") return fail(AppError::validation("invalid campaign variant mode"));
  if (variants.size() < 2 || variants.size() > 3)
    return fail(AppError::validation("variant campaigns require two or three variants"));
  // `plan.variants` doubles as the set of ids already seen, and `lowered_names` keeps the
  // case-folded names in the same order.
  CampaignVariantPlan plan{.weighted = true, .variants = {}, .allocations = {}};
  std::vector<std::string> lowered_names;
  for (const CampaignVariantInput& variant : variants) {
    // Ids are trimmed and then compared exactly, so "A " and "A" clash but "a" and "A" do not.
    // Names are compared case-folded, so "Promo" and "PROMO" clash.
    const std::string_view id = trim_unicode(variant.id);
    const bool id_taken = std::ranges::any_of(plan.variants, [id](const PlannedVariant& v) { return v.id == id; });
    if (id.empty() || !within(id, kMaxVariantId) || id_taken)
      return fail(AppError::validation("variant ids must be unique and contain at most 128 characters"));
    const std::string_view name = trim_unicode(variant.name);
    std::string lowered = unicode_lower(name);
    if (name.empty() || !within(name, kMaxVariantName) || std::ranges::find(lowered_names, lowered) != lowered_names.end())
      return fail(AppError::validation("variant names must be unique and contain 1 to 40 characters"));
    if (blank(variant.body) || !within(variant.body, kMaxMessage))
      return fail(AppError::validation("variant messages must contain 1 to 4,096 characters"));
    // Any segment id at all, even an empty text, fails a weighted variant.
    if (variant.segment_id || variant.allocation < 1 || variant.allocation > kMaxAllocation)
      return fail(AppError::validation("weighted variants require allocations from 1 to 99 and no segment"));
    // The narrowing cast cannot lose value, because the range check above limits the allocation to
    // 1 through 99.
    const auto allocation = static_cast<std::uint8_t>(variant.allocation);
    lowered_names.push_back(std::move(lowered));
    plan.variants.push_back(PlannedVariant{std::string(id), std::string(name), variant.body, std::nullopt, allocation});
    plan.allocations.push_back(allocation);
  }
  // The sum is taken in 64 bits. For example, 50 + 30 + 20 passes, while 50 + 49 fails with 99.
  if (std::accumulate(plan.allocations.begin(), plan.allocations.end(), std::int64_t{0}) != kAllocationTotal)
    return fail(AppError::validation("weighted variant allocations must total 100 percent"));
  return plan;
}

Status validate_meta_template_name(std::string_view name) { return meta::check_meta_template_name(name); }

Status validate_meta_template_language(std::string_view language) {
  return meta::check_meta_template_language(language);
}

// A whitespace-only text comes back as none, not as an empty string.
std::optional<std::string> trimmed_optional_text(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const std::string_view trimmed = trim_unicode(*text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

}  // namespace lumapost::campaigns
