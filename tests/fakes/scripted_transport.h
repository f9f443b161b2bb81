// A transport of kind "scripted" whose answers and capabilities the test sets; it records the
// calls it gets.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/messaging/messaging_transport.h"

namespace lumapost::testing {

// A transport whose answers the test sets.
class ScriptedTransport final : public MessagingTransport {
 public:
  std::string transport_kind() const override { return "scripted"; }
  bool is_available() const override { return true; }
  TransportCapabilities capabilities(std::string_view) const override {
    ++capability_calls;
    if (on_capabilities) on_capabilities();
    return caps;
  }
  Result<ConnectionOutcome> connect(std::string_view) override { return answer("connect"); }
  Result<ConnectionOutcome> disconnect(std::string_view) override { return answer("disconnect"); }
  Result<ConnectionOutcome> reconnect(std::string_view) override { return answer("reconnect"); }
  CredentialStatus credential_status(std::string_view) override { return {true, "ready", std::nullopt}; }
  Status save_credentials(std::string_view, const MetaCloudCredentials&) override {
    calls.push_back("save_credentials");
    return {};
  }
  Status delete_credentials(std::string_view) override {
    calls.push_back("delete_credentials");
    return delete_result;
  }
  Result<OutboundSendReceipt> send_text(const OutboundTextMessage&) override {
    return fail(AppError::transport_unavailable("x"));
  }

  Result<ConnectionOutcome> next = ConnectionOutcome{"connected", "Scripted \u00B7 1"};
  Status delete_result;
  TransportCapabilities caps{true, true, false, false, false, false, false, false, false};
  std::function<void()> on_capabilities;
  mutable int capability_calls = 0;
  std::vector<std::string> calls;

 private:
  Result<ConnectionOutcome> answer(const char* name) {
    calls.emplace_back(name);
    return next;
  }
};

}  // namespace lumapost::testing
