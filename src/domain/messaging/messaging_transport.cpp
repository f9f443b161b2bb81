/*
 * Supplies the defaults of MessagingTransport's optional operations and its campaign session.
 * Credential saving, remote templates and media refuse with TransportUnavailable, while
 * delete_credentials succeeds with nothing to forget. send_campaign_message narrows a campaign
 * message to a text send, and the default session forwards to it, so a transport overriding only
 * send_text can still run text campaigns.
 */
#include "domain/messaging/messaging_transport.h"

namespace lumapost {
namespace {

// Keeps nothing but the transport reference, so each send behaves exactly as send_campaign_message
// would at that moment.
class ForwardingSendSession final : public CampaignSendSession {
 public:
  explicit ForwardingSendSession(MessagingTransport& transport) : transport_(transport) {}
  Result<OutboundSendReceipt> send(const OutboundCampaignMessage& message) override {
    return transport_.send_campaign_message(message);
  }

 private:
  MessagingTransport& transport_;
};

}  // namespace

Status MessagingTransport::save_credentials(std::string_view, const MetaCloudCredentials&) {
  return fail(AppError::transport_unavailable("the active transport does not accept account credentials"));
}

Status MessagingTransport::delete_credentials(std::string_view) { return {}; }

Result<std::vector<RemoteTemplate>> MessagingTransport::list_templates(std::string_view) {
  return fail(AppError::transport_unavailable("the active transport does not support Meta template synchronization"));
}

Result<SubmittedTemplate> MessagingTransport::submit_template(const TemplateSubmission&) {
  return fail(AppError::transport_unavailable("the active transport does not support Meta template submission"));
}

Status MessagingTransport::delete_template(std::string_view, std::string_view, std::string_view) {
  return fail(AppError::transport_unavailable("the active transport does not support Meta template deletion"));
}

Result<OutboundSendReceipt> MessagingTransport::send_media(const OutboundMediaMessage&) {
  return fail(AppError::transport_unavailable("the active transport has not implemented media messages"));
}

Result<OutboundSendReceipt> MessagingTransport::send_campaign_message(const OutboundCampaignMessage& message) {
  // Template mode is checked first, so a template message that also has an attachment reports the
  // template refusal.
  if (message.delivery_mode == "meta_template") {
    return fail(AppError::transport_unavailable("the active transport has not implemented Meta template messages"));
  }
  if (message.attachment) {
    return fail(AppError::transport_unavailable("the active transport has not implemented campaign attachments"));
  }
  // Only account, destination, body and idempotency key carry over; template fields are dropped
  // once the mode is not meta_template.
  return send_text(OutboundTextMessage{message.account_id, message.destination, message.body, message.idempotency_key});
}

std::unique_ptr<CampaignSendSession> MessagingTransport::open_campaign_send_session() {
  return std::make_unique<ForwardingSendSession>(*this);
}

}  // namespace lumapost
