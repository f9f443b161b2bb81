// UnselectedTransport: the transport of kind "unconfigured", serving accounts that have no
// production transport. Refuses every connection and send; keeps every default.
//
// Thread-safety: stateless, safe for concurrent calls.
#pragma once

#include "domain/messaging/messaging_transport.h"

namespace lumapost {

class UnselectedTransport final : public MessagingTransport {
 public:
  std::string transport_kind() const override { return std::string(kUnconfiguredTransportKind); }
  bool is_available() const override { return false; }
  TransportCapabilities capabilities(std::string_view) const override { return {}; }
  [[nodiscard]] Result<ConnectionOutcome> connect(std::string_view account_id) override;
  [[nodiscard]] Result<ConnectionOutcome> disconnect(std::string_view account_id) override;
  [[nodiscard]] Result<ConnectionOutcome> reconnect(std::string_view account_id) override;
  CredentialStatus credential_status(std::string_view account_id) override;
  [[nodiscard]] Result<OutboundSendReceipt> send_text(const OutboundTextMessage& message) override;
};

}  // namespace lumapost
