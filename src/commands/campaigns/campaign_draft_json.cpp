#include "commands/campaigns/campaign_draft_json.h"

#include "application/campaigns/drafts/draft_json.h"
#include "application/templates/meta_config_writer.h"

namespace lumapost::campaigns {

void write_json(json::JsonWriter& w, const CampaignDraftInput& d) {
  w.begin_object()
      .key("id").value(d.id)
      .key("accountId").value(d.account_id)
      .key("name").value(d.name)
      .key("messageBody").value(d.message_body)
      .key("deliveryMode").value(d.delivery_mode)
      .key("metaTemplateName").value(d.meta_template_name)
      .key("metaTemplateLanguage").value(d.meta_template_language)
      .key("metaTemplateConfig");
  templates::write_json(w, d.meta_template_config);
  w.key("unknownConsentPolicy").value(d.unknown_consent_policy)
      .key("missingValueBehavior").value(d.missing_value_behavior)
      .key("attachmentId").value(d.attachment_id)
      .key("variantMode").value(d.variant_mode)
      .key("variants").begin_array();
  for (const CampaignVariantInput& variant : d.variants) write_json(w, variant);
  w.end_array().key("source");
  write_json(w, d.source);
  w.key("recurrence");
  write_json(w, d.recurrence);
  w.end_object();
}

}  // namespace lumapost::campaigns
