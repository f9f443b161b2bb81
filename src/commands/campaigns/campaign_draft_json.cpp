#include "commands/campaigns/campaign_draft_json.h"

#include "application/campaigns/drafts/draft_json.h"
#include "application/templates/meta_config_writer.h"
#include "infrastructure/json/field_writer.h"

namespace lumapost::campaigns {

LP_RECORD_WRITER(CampaignDraftInput, out<&R::id>("id"), out<&R::account_id>("accountId"), out<&R::name>("name"),
                 out<&R::message_body>("messageBody"), out<&R::delivery_mode>("deliveryMode"),
                 out<&R::meta_template_name>("metaTemplateName"),
                 out<&R::meta_template_language>("metaTemplateLanguage"),
                 out<&R::meta_template_config>("metaTemplateConfig"),
                 out<&R::unknown_consent_policy>("unknownConsentPolicy"),
                 out<&R::missing_value_behavior>("missingValueBehavior"), out<&R::attachment_id>("attachmentId"),
                 out<&R::variant_mode>("variantMode"), out<&R::variants>("variants"), out<&R::source>("source"),
                 out<&R::recurrence>("recurrence"))

}  // namespace lumapost::campaigns
