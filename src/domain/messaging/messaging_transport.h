// MessagingTransport: the one interface through which the application reaches a messaging
// service. Each implementation serves one transport kind; one shared instance per kind sits in
// the transport registry of the application state.
//
// Thread-safety: instances are shared between command threads and the background worker and
// are called without any lock of the interface's own; every implementation must allow
// concurrent calls. Operations are blocking and run on the caller's thread.
//
// The fifteen operations keep this order. The optional ones (8 to 12, 14, 15) have defaults that
// refuse with `TransportUnavailable` (or, for `delete_credentials`, succeed and do nothing).
// `open_campaign_send_session` follows them; its default serves every transport.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "domain/app_error.h"
#include "domain/messaging/messaging_types.h"

namespace lumapost {

// The sends of one campaign run, made one after another by the thread that opened the session.
// A transport may keep what each send would read again (an account's credentials, say) for the
// session's length, as long as every send behaves as `send_campaign_message` would at that
// moment. The transport must outlive the session.
class CampaignSendSession {
 public:
  virtual ~CampaignSendSession() = default;
  [[nodiscard]] virtual Result<OutboundSendReceipt> send(const OutboundCampaignMessage& message) = 0;

 protected:
  CampaignSendSession() = default;
  CampaignSendSession(const CampaignSendSession&) = default;
  CampaignSendSession& operator=(const CampaignSendSession&) = default;
};

class MessagingTransport {
 public:
  virtual ~MessagingTransport() = default;

  // 1. The kind this transport serves, e.g. "meta_cloud".
  virtual std::string transport_kind() const = 0;
  // 2. Whether the transport is a working one; answered at once.
  virtual bool is_available() const = 0;
  // 3. What the transport can do; never fails.
  virtual TransportCapabilities capabilities(std::string_view account_id) const = 0;
  // 4-6. Connection changes; the outcome's state is one of the three reportable states.
  [[nodiscard]] virtual Result<ConnectionOutcome> connect(std::string_view account_id) = 0;
  [[nodiscard]] virtual Result<ConnectionOutcome> disconnect(std::string_view account_id) = 0;
  [[nodiscard]] virtual Result<ConnectionOutcome> reconnect(std::string_view account_id) = 0;
  // 7. The account's credential status; never fails.
  virtual CredentialStatus credential_status(std::string_view account_id) = 0;
  // 8. Keeps the account's credentials. Default: refused.
  [[nodiscard]] virtual Status save_credentials(std::string_view account_id, const MetaCloudCredentials& credentials);
  // 9. Forgets the account's credentials; a missing entry is success. Default: does nothing.
  [[nodiscard]] virtual Status delete_credentials(std::string_view account_id);
  // 10-12. Remote template management. Default: refused.
  [[nodiscard]] virtual Result<std::vector<RemoteTemplate>> list_templates(std::string_view account_id);
  [[nodiscard]] virtual Result<SubmittedTemplate> submit_template(const TemplateSubmission& submission);
  [[nodiscard]] virtual Status delete_template(std::string_view account_id, std::string_view remote_template_id,
                                               std::string_view template_name);
  // 13-15. Sending.
  [[nodiscard]] virtual Result<OutboundSendReceipt> send_text(const OutboundTextMessage& message) = 0;
  // Default: refused.
  [[nodiscard]] virtual Result<OutboundSendReceipt> send_media(const OutboundMediaMessage& message);
  // Default: refuses templates and attachments, and sends anything else through `send_text`.
  [[nodiscard]] virtual Result<OutboundSendReceipt> send_campaign_message(const OutboundCampaignMessage& message);
  // A session for one campaign run. Default: each send is a `send_campaign_message`.
  virtual std::unique_ptr<CampaignSendSession> open_campaign_send_session();

 protected:
  MessagingTransport() = default;
  MessagingTransport(const MessagingTransport&) = default;
  MessagingTransport& operator=(const MessagingTransport&) = default;
};

}  // namespace lumapost
