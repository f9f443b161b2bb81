/*
 * Builds and commits one occasion campaign. occasion_campaign_name fits the rule name and label
 * under the name limit, occasion_campaign_draft fills a template-delivery draft from the rule and
 * variant, and create_occasion_campaign saves that draft and then finalises it, answering the id
 * it was given. The save must come first, since finalisation runs only after it succeeds.
 */
#include "application/occasions/occasion_campaign.h"

#include "application/campaigns/drafts/draft_store.h"
#include "application/campaigns/finalize/campaign_finalization.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::occasions {
namespace {

constexpr std::string_view kNameSeparator = " \u00B7 ";

}  // namespace

std::string occasion_campaign_name(std::string_view rule_name, std::string_view label) {
  // Counts code points, not bytes, and the separator is three of them: a 10-code-point label gives
  // fixed = 13, leaving room for 107 code points of the rule name.
  const std::size_t fixed = count_code_points(kNameSeparator) + count_code_points(label);
  // When the separator and label alone reach the limit, room is 0, so the rule name is dropped and
  // the name is just the separator and label.
  const std::size_t room = fixed < kMaxOccasionCampaignName ? kMaxOccasionCampaignName - fixed : 0;
  std::string name(first_code_points(rule_name, room));
  name += kNameSeparator;
  name += label;
  return name;
}

campaigns::CampaignDraftInput occasion_campaign_draft(const SaveOccasionInput& rule,
                                                      const OccasionTemplateVariant& variant,
                                                      std::span<const std::string> contact_ids,
                                                      std::string_view label, const std::string& campaign_id) {
  campaigns::CampaignDraftInput draft;
  draft.id = campaign_id;
  draft.account_id = rule.account_id;
  draft.name = occasion_campaign_name(rule.name, label);
  draft.message_body = variant.body;
  draft.delivery_mode = "meta_template";
  draft.meta_template_name = variant.name;
  draft.meta_template_language = variant.language_code;
  draft.meta_template_config = variant.meta_config;
  draft.unknown_consent_policy = "exclude";
  draft.missing_value_behavior = "block";
  draft.variant_mode = "single";
  draft.source.source_type = "selected_contacts";
  draft.source.contact_ids.assign(contact_ids.begin(), contact_ids.end());
  draft.source.filters.consent_states = rule.audience.consent_states;
  // An empty consent list in the rule falls back to opted-in contacts only, so the draft's filter
  // always lists at least one state.
  if (draft.source.filters.consent_states.empty()) draft.source.filters.consent_states = {"opted_in"};
  draft.recurrence = campaigns::default_campaign_recurrence();
  return draft;
}

Result<std::string> create_occasion_campaign(AppState& state, const SaveOccasionInput& rule,
                                             const OccasionTemplateVariant& variant,
                                             std::span<const std::string> contact_ids, std::int64_t send_at,
                                             std::string_view label, const std::string& campaign_id) {
  campaigns::FinalizeCampaignInput input;
  input.draft = occasion_campaign_draft(rule, variant, contact_ids, label, campaign_id);
  input.scheduled_at = send_at;
  input.safety_acknowledged = true;
  // If the save fails, its error is returned here and finalisation is never attempted.
  LP_TRY_STATUS(campaigns::persist_campaign_draft(state, input.draft, /*create_if_missing=*/true));
  LP_TRY_STATUS(campaigns::finalize_campaign_snapshot(state, std::move(input)));
  return campaign_id;
}

}  // namespace lumapost::occasions
