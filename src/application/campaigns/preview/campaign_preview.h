// `CampaignPreview`: who a draft would reach, who it leaves out and why, which variant and text
// each recipient gets, and whether the campaign may be finalised. Nothing is stored.
//
// JSON form (written by commands/campaigns/campaign_preview_json.h, members in declared order):
//   {summary: {total, eligible, unknownConsent, optedOut, suppressed, invalid, duplicates},
//    included, excluded, canFinalize, blockReasons, unassigned,
//    variants: [{id, name, assigned}],
//    recipients: [{destination, displayName, consent, exclusionReason, variantId, variantName,
//                  renderedBody}]}           (the first 100 in audience order)
//
// Thread-safety: `build_campaign_preview` takes `state.db`'s lock only inside the audience
// resolution (REQUIRES: the caller does not hold it); `summarize_campaign_preview` is pure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application/campaigns/drafts/draft_check.h"
#include "application/campaigns/drafts/draft_records.h"
#include "application/campaigns/preview/recipient_classification.h"
#include "domain/app_error.h"

namespace lumapost {
struct AppState;
}

namespace lumapost::campaigns {

inline constexpr std::size_t kPreviewRecipientLimit = 100;

// Block reasons, in the order they are listed.
inline constexpr std::string_view kBlockNoEligibleRecipients = "no_eligible_recipients";
inline constexpr std::string_view kBlockUnknownConsent = "unknown_consent";
inline constexpr std::string_view kBlockVariantUnassigned = "variant_unassigned";

struct AudienceSummary {
  std::int64_t total = 0;
  std::int64_t eligible = 0;         // included and opted in
  std::int64_t unknown_consent = 0;  // excluded as unknown consent, or included with unknown consent
  std::int64_t opted_out = 0;
  std::int64_t suppressed = 0;
  std::int64_t invalid = 0;
  std::int64_t duplicates = 0;

  bool operator==(const AudienceSummary&) const = default;
};

struct PreviewRecipient {
  std::string destination;  // as resolved, not normalized
  std::string display_name;
  std::string consent;
  std::optional<std::string> exclusion_reason;
  std::optional<std::string> variant_id;
  std::optional<std::string> variant_name;
  std::string rendered_body;

  bool operator==(const PreviewRecipient&) const = default;
};

struct VariantAssignment {
  std::string id;
  std::string name;
  std::int64_t assigned = 0;  // included recipients only

  bool operator==(const VariantAssignment&) const = default;
};

struct CampaignPreview {
  AudienceSummary summary;
  std::int64_t included = 0;
  std::int64_t excluded = 0;
  bool can_finalize = false;
  std::vector<std::string> block_reasons;
  std::int64_t unassigned = 0;
  std::vector<VariantAssignment> variants;  // one per planned variant, in plan order
  std::vector<PreviewRecipient> recipients;

  bool operator==(const CampaignPreview&) const = default;
};

// Counts over every recipient, the first 100 as preview rows, and the block reasons:
// "no_eligible_recipients" when none is included, "unknown_consent" when the policy is exactly
// "block" and any has unknown consent, "variant_unassigned" when any bucket went unassigned.
[[nodiscard]] CampaignPreview summarize_campaign_preview(const std::vector<ClassifiedRecipient>& recipients,
                                                         std::string_view unknown_consent_policy,
                                                         const std::vector<PlannedVariant>& variants);

// Validates the draft and its variants, resolves its audience for its account, classifies and
// summarises it. The first failure is returned unchanged (the draft checks' VALIDATION_ERROR,
// the audience resolution's errors); an invalid draft resolves nothing.
[[nodiscard]] Result<CampaignPreview> build_campaign_preview(AppState& state, const CampaignDraftInput& draft);

}  // namespace lumapost::campaigns
