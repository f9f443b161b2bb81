// MetaCloudTransport: the messaging transport of kind "meta_cloud", talking to Meta's Graph API
// (WhatsApp Cloud API). It keeps no account data: every call reads the account's credentials
// from the credential store afresh and wipes them when it ends. A campaign send session is the
// one exception: it still reads the stored entry before every send, so a change or removal
// counts from the next send on, but while the entry stays the same it keeps the parsed
// credentials and the message URL until the session ends, when they are wiped.
//
// Thread-safety: one shared instance serves command threads and the background worker at once;
// it holds no per-account state and no lock. Every operation blocks its caller only.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "domain/messaging/messaging_transport.h"
#include "infrastructure/meta_cloud/graph_client.h"
#include "infrastructure/meta_cloud/meta_credentials.h"
#include "infrastructure/meta_cloud/outbound_messages.h"
#include "platform/secure_store.h"

namespace lumapost {

class MetaCloudTransport;

// The transport with the built-in Graph endpoint. INTERNAL_ERROR "the Meta Graph base URL is
// invalid" or "the Meta HTTP client could not initialize".
[[nodiscard]] Result<std::shared_ptr<MetaCloudTransport>> build_meta_cloud_client(
    std::shared_ptr<SecureStore> store, std::filesystem::path attachment_folder);

#ifdef LUMAPOST_TEST_HOOKS
// A test peer in place of the Graph endpoint; only test builds can name one.
struct GraphEndpointForTesting {
  std::string base_url;
  std::string ca_file;
  std::chrono::milliseconds connect_timeout{10'000};
  std::chrono::milliseconds request_timeout{20'000};
};
[[nodiscard]] Result<std::shared_ptr<MetaCloudTransport>> build_meta_cloud_client_for_testing(
    std::shared_ptr<SecureStore> store, std::filesystem::path attachment_folder, const GraphEndpointForTesting& endpoint);
#endif

class MetaCloudTransport final : public MessagingTransport {
 public:
  std::string transport_kind() const override { return std::string(kMetaCloudTransportKind); }
  bool is_available() const override { return true; }
  TransportCapabilities capabilities(std::string_view account_id) const override;
  [[nodiscard]] Result<ConnectionOutcome> connect(std::string_view account_id) override;
  [[nodiscard]] Result<ConnectionOutcome> disconnect(std::string_view account_id) override;
  [[nodiscard]] Result<ConnectionOutcome> reconnect(std::string_view account_id) override;
  CredentialStatus credential_status(std::string_view account_id) override;
  [[nodiscard]] Status save_credentials(std::string_view account_id, const MetaCloudCredentials& credentials) override;
  [[nodiscard]] Status delete_credentials(std::string_view account_id) override;
  [[nodiscard]] Result<std::vector<RemoteTemplate>> list_templates(std::string_view account_id) override;
  [[nodiscard]] Result<SubmittedTemplate> submit_template(const TemplateSubmission& submission) override;
  [[nodiscard]] Status delete_template(std::string_view account_id, std::string_view remote_template_id,
                                       std::string_view template_name) override;
  [[nodiscard]] Result<OutboundSendReceipt> send_text(const OutboundTextMessage& message) override;
  [[nodiscard]] Result<OutboundSendReceipt> send_media(const OutboundMediaMessage& message) override;
  [[nodiscard]] Result<OutboundSendReceipt> send_campaign_message(const OutboundCampaignMessage& message) override;
  std::unique_ptr<CampaignSendSession> open_campaign_send_session() override;

  const std::filesystem::path& attachment_folder() const { return attachment_folder_; }
  const meta::GraphClient& graph() const { return graph_; }

 private:
  friend Result<std::shared_ptr<MetaCloudTransport>> make_meta_cloud_transport(
      std::shared_ptr<SecureStore>, std::filesystem::path, std::string_view, HttpsClientSettings);

  MetaCloudTransport(meta::GraphClient graph, std::filesystem::path folder, std::shared_ptr<SecureStore> store)
      : graph_(std::move(graph)), attachment_folder_(std::move(folder)), store_(std::move(store)) {}

  class CampaignSession;

  [[nodiscard]] Result<meta::StoredMetaCredentials> credentials(std::string_view account_id) const;
  [[nodiscard]] Result<meta::MessageAccount> message_account(std::string_view account_id) const;
  [[nodiscard]] Result<OutboundSendReceipt> send_text_as(const meta::MessageAccount& account,
                                                         const OutboundTextMessage& message) const;
  [[nodiscard]] Result<OutboundSendReceipt> send_media_as(const meta::MessageAccount& account,
                                                          const OutboundMediaMessage& message) const;
  [[nodiscard]] Result<OutboundSendReceipt> send_campaign_message_as(const meta::MessageAccount& account,
                                                                     const OutboundCampaignMessage& message) const;
  [[nodiscard]] Result<OutboundSendReceipt> send_template_message(const meta::MessageAccount& account,
                                                                  const OutboundCampaignMessage& message) const;

  meta::GraphClient graph_;
  std::filesystem::path attachment_folder_;
  std::shared_ptr<SecureStore> store_;
};

}  // namespace lumapost
