/*
 * Turns classified recipients into the preview shown before a campaign is finalised.
 * `build_campaign_preview` checks the draft, plans its variants, resolves and classifies the
 * audience, and then hands everything to `summarize_campaign_preview`. That function makes one
 * pass that counts exclusion reasons, included rows and variant assignments, then derives the
 * excluded count and the block reasons from those totals.
 */
#include "application/campaigns/preview/campaign_preview.h"

#include <algorithm>

#include "application/campaigns/audience/audience_resolution.h"
#include "application/campaigns/campaign_status.h"

namespace lumapost::campaigns {
namespace {

// Each listed reason feeds one counter; `unassigned` lives on the preview itself, not on the
// audience summary.
void count_exclusion(CampaignPreview& p, std::string_view reason) {
  AudienceSummary& s = p.summary;
  if (reason == kExclusionInvalid) ++s.invalid;
  else if (reason == kExclusionDuplicate) ++s.duplicates;
  else if (reason == kExclusionOptedOut) ++s.opted_out;
  else if (reason == kExclusionSuppressed) ++s.suppressed;
  else if (reason == kExclusionUnknownConsent) ++s.unknown_consent;
  else if (reason == kExclusionVariantUnassigned) ++p.unassigned;
  // "missing_value" has no counter of its own: it shows only in `excluded`.
}

PreviewRecipient preview_row(const ClassifiedRecipient& r) {
  return PreviewRecipient{
      .destination = r.row.destination,
      .display_name = r.row.display_name,
      .consent = std::string(consent_name(r.row.consent)),
      .exclusion_reason = r.exclusion_reason ? std::optional<std::string>(*r.exclusion_reason) : std::nullopt,
      .variant_id = r.variant_id,
      .variant_name = r.variant_name,
      .rendered_body = r.rendered_body,
  };
}

}  // namespace

CampaignPreview summarize_campaign_preview(const std::vector<ClassifiedRecipient>& recipients,
                                           std::string_view unknown_consent_policy,
                                           const std::vector<PlannedVariant>& variants) {
  CampaignPreview p;
  p.variants.reserve(variants.size());
  for (const PlannedVariant& v : variants) p.variants.push_back({v.id, v.name, 0});
  p.recipients.reserve(std::min(recipients.size(), kPreviewRecipientLimit));
  for (const ClassifiedRecipient& r : recipients) {
    if (r.exclusion_reason) {
      count_exclusion(p, *r.exclusion_reason);
    } else {
      ++p.included;
      if (r.variant_id) {
        // An id that matches no planned variant still counts as included, but raises no variant's
        // tally.
        auto entry = std::ranges::find(p.variants, *r.variant_id, &VariantAssignment::id);
        if (entry != p.variants.end()) ++entry->assigned;
      }
      // Included rows split between eligible and unknown consent, so under the "warn" policy they
      // add to the same counter that excluded unknown-consent rows use elsewhere.
      if (r.row.consent == AudienceConsent::kUnknown) {
        ++p.summary.unknown_consent;
      } else {
        ++p.summary.eligible;
      }
    }
    // Excluded rows take preview slots too; the first 100 rows in input order fill the list,
    // whatever their outcome.
    if (p.recipients.size() < kPreviewRecipientLimit) p.recipients.push_back(preview_row(r));
  }
  p.summary.total = static_cast<std::int64_t>(recipients.size());
  // Derived, not counted: 5 rows with 3 included give 2 excluded, whatever their reasons.
  p.excluded = p.summary.total - p.included;
  if (p.included == 0) p.block_reasons.emplace_back(kBlockNoEligibleRecipients);
  // Under any other policy unknown-consent rows are already excluded, so only "block" turns the
  // counter into a block reason.
  if (unknown_consent_policy == "block" && p.summary.unknown_consent > 0) {
    p.block_reasons.emplace_back(kBlockUnknownConsent);
  }
  if (p.unassigned > 0) p.block_reasons.emplace_back(kBlockVariantUnassigned);
  p.can_finalize = p.block_reasons.empty();
  return p;
}

Result<CampaignPreview> build_campaign_preview(AppState& state, const CampaignDraftInput& draft) {
  LP_TRY_STATUS(validate_campaign_draft(draft));
  LP_TRY(const CampaignVariantPlan plan, validate_campaign_variants(draft.variant_mode, draft.variants));
  LP_TRY(std::vector<AudienceRow> rows, resolve_campaign_audience(state, draft.account_id, draft.source));
  const std::vector<ClassifiedRecipient> classified = classify_campaign_recipients(std::move(rows), draft, plan);
  return summarize_campaign_preview(classified, draft.unknown_consent_policy, plan.variants);
}

}  // namespace lumapost::campaigns
