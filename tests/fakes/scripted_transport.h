// A transport of kind "scripted" whose answers and capabilities the test sets; it records the
// calls it gets.
#pragma once

#include <deque>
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

  // Campaign sends: each call takes the next scripted answer, or, when none is left, an
  // acceptance with the id "wamid.<call number>". `on_send` runs first with the 1-based call
  // number: a test latches there (say, requests a pause at call N) or checks that the caller holds
  // no database lock.
  Result<OutboundSendReceipt> send_campaign_message(const OutboundCampaignMessage& message) override {
    sent.push_back(message);
    const int call = static_cast<int>(sent.size());
    if (on_send) on_send(message, call);
    if (send_answers.empty()) return OutboundSendReceipt{"wamid." + std::to_string(call), false};
    Result<OutboundSendReceipt> answer = std::move(send_answers.front());
    send_answers.pop_front();
    return answer;
  }

  std::deque<Result<OutboundSendReceipt>> send_answers;
  std::function<void(const OutboundCampaignMessage&, int call)> on_send;
  std::vector<OutboundCampaignMessage> sent;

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
