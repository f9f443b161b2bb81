/*
 * Defines the JSON writers of the campaign preview and the records it carries: audience counts,
 * previewed recipients and variant assignments.
 */
#include "commands/campaigns/campaign_preview_json.h"

#include "infrastructure/json/field_writer.h"

namespace lumapost::campaigns {

// Each key string is free text, unchecked against the member name, so renaming a key here changes
// the reply clients parse without any compile error; the order of the pairs sets the order of keys
// in the output object.
LP_RECORD_WRITER(AudienceSummary, out<&R::total>("total"), out<&R::eligible>("eligible"),
                 out<&R::unknown_consent>("unknownConsent"), out<&R::opted_out>("optedOut"),
                 out<&R::suppressed>("suppressed"), out<&R::invalid>("invalid"), out<&R::duplicates>("duplicates"))

LP_RECORD_WRITER(PreviewRecipient, out<&R::destination>("destination"), out<&R::display_name>("displayName"),
                 out<&R::consent>("consent"), out<&R::exclusion_reason>("exclusionReason"),
                 out<&R::variant_id>("variantId"), out<&R::variant_name>("variantName"),
                 out<&R::rendered_body>("renderedBody"))

LP_RECORD_WRITER(VariantAssignment, out<&R::id>("id"), out<&R::name>("name"), out<&R::assigned>("assigned"))

LP_RECORD_WRITER(CampaignPreview, out<&R::summary>("summary"), out<&R::included>("included"),
                 out<&R::excluded>("excluded"), out<&R::can_finalize>("canFinalize"),
                 out<&R::block_reasons>("blockReasons"), out<&R::unassigned>("unassigned"),
                 out<&R::variants>("variants"), out<&R::recipients>("recipients"))

}  // namespace lumapost::campaigns
