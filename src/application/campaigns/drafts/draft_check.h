// The checks every composed campaign passes before it is stored, previewed or finalised, and
// the variant plan they yield. Lengths count code points, of the text as sent unless a rule
// says trimmed; "blank" is empty after trimming Unicode white space. Each failure is
// VALIDATION_ERROR with the message the wizard shows; the first failure ends the check.
//
// Thread-safety: pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application/campaigns/drafts/draft_records.h"
#include "domain/app_error.h"

namespace lumapost::campaigns {

struct PlannedVariant {
  std::string id;    // trimmed
  std::string name;  // trimmed, letter case kept
  std::string body;  // as sent
  std::optional<std::string> segment_id;  // always none
  std::uint8_t allocation = 0;            // 1 to 99

  bool operator==(const PlannedVariant&) const = default;
};

// When weighted: two or three variants, allocations totalling 100, distinct ids, names distinct
// ignoring case. Otherwise empty.
struct CampaignVariantPlan {
  bool weighted = false;
  std::vector<PlannedVariant> variants;
  std::vector<std::uint8_t> allocations;

  bool operator==(const CampaignVariantPlan&) const = default;
};

// Recurrence (only when enabled), account/name/message, consent policy, missing-value
// behaviour, source filters, then by delivery mode ("meta_template": single message, "block",
// the template name and language, then `validate_campaign_meta_config`).
[[nodiscard]] Status validate_campaign_draft(const CampaignDraftInput& draft);

// "single" (no variants) or "weighted" (two or three valid variants totalling 100).
[[nodiscard]] Result<CampaignVariantPlan> validate_campaign_variants(std::string_view variant_mode,
                                                                     const std::vector<CampaignVariantInput>& variants);

// "the Meta template name must use lowercase letters, numbers, and underscores" unless the
// trimmed name is 1 to 512 bytes of a-z, 0-9 and '_'.
[[nodiscard]] Status validate_meta_template_name(std::string_view name);

// "the Meta template language code is invalid" unless the trimmed text is one of the 111 codes.
[[nodiscard]] Status validate_meta_template_language(std::string_view language);

// None when absent or blank, else the trimmed text.
[[nodiscard]] std::optional<std::string> trimmed_optional_text(const std::optional<std::string>& text);

}  // namespace lumapost::campaigns
