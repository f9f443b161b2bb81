// Sending one campaign message: a session text (with or without attachment) or a template.
#include "infrastructure/meta_cloud/media_messages.h"
#include "infrastructure/meta_cloud/media_rules.h"
#include "infrastructure/meta_cloud/meta_cloud_transport.h"
#include "infrastructure/meta_cloud/meta_text.h"
#include "infrastructure/meta_cloud/outbound_messages.h"
#include "infrastructure/meta_cloud/template_languages.h"
#include "infrastructure/meta_cloud/template_message.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost {

using nlohmann::json;

Result<OutboundSendReceipt> MetaCloudTransport::send_campaign_message(const OutboundCampaignMessage& m) {
  if (m.delivery_mode == "session_text") {
    if (!m.attachment) return send_text(OutboundTextMessage{m.account_id, m.destination, m.body, m.idempotency_key});
    return send_media(OutboundMediaMessage{m.account_id, m.destination, m.body, *m.attachment, m.idempotency_key});
  }
  if (m.delivery_mode == "meta_template") return send_template_message(m);
  return fail(AppError::validation("the campaign delivery mode is invalid"));
}

Result<OutboundSendReceipt> MetaCloudTransport::send_template_message(const OutboundCampaignMessage& m) {
  LP_TRY(meta::StoredMetaCredentials creds, credentials(m.account_id));
  LP_TRY(std::string to, meta::check_whatsapp_destination(m.destination));
  std::string name(trim_unicode(m.template_name.value_or("")));
  LP_TRY_STATUS(meta::check_meta_template_name(name));
  std::string language(trim_unicode(m.template_language.value_or("")));
  LP_TRY_STATUS(meta::check_meta_template_language(language));

  json components = json::array();
  if (m.attachment) {
    LP_TRY(meta::MediaSendForm form, meta::check_media_attachment(*m.attachment, ""));
    if (form.message_type != "image" && form.message_type != "video" && form.message_type != "document") {
      return fail(AppError::validation("Meta template headers support image, video, or document attachments only"));
    }
    LP_TRY(std::string media_id, meta::upload_message_media(graph_, attachment_folder_, creds, *m.attachment));
    json media{{"id", media_id}};
    if (form.message_type == "document") media["filename"] = m.attachment->original_file_name;
    json parameter{{form.message_type, std::move(media)}, {"type", form.message_type}};
    components.push_back({{"parameters", json::array({std::move(parameter)})}, {"type", "header"}});
  } else {
    LP_TRY(json header, meta::template_header_component(m.template_header));
    if (!header.is_null()) components.push_back(std::move(header));
  }
  LP_TRY(json body, meta::template_body_component(m.template_body_parameters));
  if (!body.is_null()) components.push_back(std::move(body));
  for (const auto& button : m.template_buttons) {
    LP_TRY(json component, meta::template_button_component(button));
    components.push_back(std::move(component));
  }

  json template_object{{"language", {{"code", language}}}, {"name", name}};
  if (!components.empty()) template_object["components"] = std::move(components);
  json payload{{"messaging_product", "whatsapp"},
               {"recipient_type", "individual"},
               {"template", std::move(template_object)},
               {"to", to},
               {"type", "template"}};
  return meta::post_message_payload(graph_, creds, payload);
}

}  // namespace lumapost
