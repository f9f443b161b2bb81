// One occasion campaign: the approved-template campaign draft an occasion hands to the campaign
// engine for one template language, saved and finalised for sending at once.
//
// Thread-safety: create_occasion_campaign takes `state.db`'s lock itself, only inside the draft
// save and the finalisation. REQUIRES: the calling thread does not hold that lock.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "application/campaigns/drafts/draft_records.h"
#include "application/occasions/occasion_templates.h"
#include "application/occasions/records.h"
#include "domain/app_error.h"

namespace lumapost {
struct AppState;
}

namespace lumapost::occasions {

// The campaign-name limit of the draft checks, in code points.
inline constexpr std::size_t kMaxOccasionCampaignName = 120;

// "<rule name> · <label>". The rule-name part is cut (at a code point) until the whole name fits
// kMaxOccasionCampaignName, so a long rule name still makes a savable campaign.
std::string occasion_campaign_name(std::string_view rule_name, std::string_view label);

// The draft for `contact_ids` with `variant`: a "meta_template" campaign of the rule's account,
// named by occasion_campaign_name, unknown consent excluded, missing values blocking, one message,
// no attachment or recurrence, source "selected_contacts" filtered on the rule's consent states
// (or "opted_in" alone when it lists none).
campaigns::CampaignDraftInput occasion_campaign_draft(const SaveOccasionInput& rule,
                                                      const OccasionTemplateVariant& variant,
                                                      std::span<const std::string> contact_ids,
                                                      std::string_view label, const std::string& campaign_id);

// Saves the draft under `campaign_id` (inserted when no editable campaign has that id, else
// updated in place) and finalises it with `send_at` as its start and the safety acknowledgement
// given. Answers `campaign_id`. The errors of the draft save and of the finalisation, unchanged;
// a draft saved before a failed finalisation stays a draft.
[[nodiscard]] Result<std::string> create_occasion_campaign(AppState& state, const SaveOccasionInput& rule,
                                                           const OccasionTemplateVariant& variant,
                                                           std::span<const std::string> contact_ids,
                                                           std::int64_t send_at, std::string_view label,
                                                           const std::string& campaign_id);

}  // namespace lumapost::occasions
