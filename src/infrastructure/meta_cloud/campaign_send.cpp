// Sending one campaign message: a session text (with or without attachment) or a template.
#include <sodium.h>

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

namespace {

// The delivery mode is checked before the credentials are read, as it always was.
Status check_delivery_mode(std::string_view mode) {
  // Any mode other than these two fails here. This matters because `send_campaign_message_as`
  // treats every mode that is not "session_text" as a template.
  if (mode != "session_text" && mode != "meta_template") {
    return fail(AppError::validation("the campaign delivery mode is invalid"));
  }
  return {};
}

}  // namespace

// Reads the stored entry before each send, as a lone send would; parses it and builds the
// message URL again only when the entry differs from the one kept.
class MetaCloudTransport::CampaignSession final : public CampaignSendSession {
 public:
  // Holds a reference to the transport, so the session must not outlive it.
  explicit CampaignSession(const MetaCloudTransport& transport) : transport_(transport) {}
  // Wipes the cached credentials document when the session ends.
  ~CampaignSession() override { forget(); }
  CampaignSession(const CampaignSession&) = delete;
  CampaignSession& operator=(const CampaignSession&) = delete;

  // The stored entry is fetched on every send, so a changed credential takes effect on the next
  // message; only the parsing is skipped.
  Result<OutboundSendReceipt> send(const OutboundCampaignMessage& m) override {
    LP_TRY_STATUS(check_delivery_mode(m.delivery_mode));
    LP_TRY(std::string document, meta::fetch_meta_credentials_document(*transport_.store_, m.account_id));
    // A cached account counts only for the same id and a byte-equal document. Lengths are compared
    // first because `sodium_memcmp` compares a single shared length, and it reads every byte
    // rather than stopping at the first difference.
    const bool same = account_ && account_id_ == m.account_id && document.size() == document_.size() &&
                      sodium_memcmp(document.data(), document_.data(), document.size()) == 0;
    if (!same) {
      // Drops the old account before parsing, so a failed parse leaves nothing cached and the next
      // send parses again.
      forget();
      auto credentials = meta::read_meta_credentials_document(document);
      if (!credentials) {
        meta::wipe(document);
        return fail(std::move(credentials).error());
      }
      account_ = meta::message_account(transport_.graph_, std::move(*credentials));
      account_id_ = m.account_id;
      // The kept copy is wiped only by `forget`, while the fetched copy is wiped below on both
      // paths.
      document_ = document;
    }
    meta::wipe(document);
    return transport_.send_campaign_message_as(*account_, m);
  }

 private:
  void forget() {
    meta::wipe(document_);
    document_.clear();
    account_.reset();
  }

  const MetaCloudTransport& transport_;
  std::string account_id_;
  std::string document_;  // the stored entry `account_` was read from
  std::optional<meta::MessageAccount> account_;
};

// Without a session, the account is read and built again for each message.
Result<OutboundSendReceipt> MetaCloudTransport::send_campaign_message(const OutboundCampaignMessage& m) {
  LP_TRY_STATUS(check_delivery_mode(m.delivery_mode));
  LP_TRY(meta::MessageAccount account, message_account(m.account_id));
  return send_campaign_message_as(account, m);
}

std::unique_ptr<CampaignSendSession> MetaCloudTransport::open_campaign_send_session() {
  return std::make_unique<CampaignSession>(*this);
}

// REQUIRES: the delivery mode checked.
Result<OutboundSendReceipt> MetaCloudTransport::send_campaign_message_as(const meta::MessageAccount& account,
                                                                         const OutboundCampaignMessage& m) const {
  // Plain text when there is no attachment, otherwise a media message that carries the body with
  // it.
  if (m.delivery_mode == "session_text") {
    if (!m.attachment) {
      return send_text_as(account, OutboundTextMessage{m.account_id, m.destination, m.body, m.idempotency_key});
    }
    return send_media_as(account,
                         OutboundMediaMessage{m.account_id, m.destination, m.body, *m.attachment, m.idempotency_key});
  }
  return send_template_message(account, m);
}

// Components go in the order header, body, then one per button, and each builder returning null
// adds nothing.
Result<OutboundSendReceipt> MetaCloudTransport::send_template_message(const meta::MessageAccount& account,
                                                                      const OutboundCampaignMessage& m) const {
  const meta::StoredMetaCredentials& creds = account.credentials;
  LP_TRY(std::string to, meta::check_whatsapp_destination(m.destination));
  // Name and language are trimmed before they are checked, and an absent value is checked as
  // empty.
  std::string name(trim_unicode(m.template_name.value_or("")));
  LP_TRY_STATUS(meta::check_meta_template_name(name));
  std::string language(trim_unicode(m.template_language.value_or("")));
  LP_TRY_STATUS(meta::check_meta_template_language(language));

  json components = json::array();
  if (m.attachment) {
    LP_TRY(meta::MediaSendForm form, meta::check_media_attachment(*m.attachment, ""));
    // Only these three attachment kinds can fill a template header; the check runs before any
    // upload.
    if (form.message_type != "image" && form.message_type != "video" && form.message_type != "document") {
      return fail(AppError::validation("Meta template headers support image, video, or document attachments only"));
    }
    // The attachment is uploaded first and then referenced by its media id; a file name is added
    // only for documents.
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
  // The "components" key is left out entirely when no component was built.
  if (!components.empty()) template_object["components"] = std::move(components);
  json payload{{"messaging_product", "whatsapp"},
               {"recipient_type", "individual"},
               {"template", std::move(template_object)},
               {"to", to},
               {"type", "template"}};
  return meta::post_message_payload(graph_, account, payload);
}

}  // namespace lumapost
