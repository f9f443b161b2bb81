/*
 * Checks the transport that stands in when none is selected. It reports itself as "unconfigured",
 * unavailable and credential-less, and refuses connection changes and sends with
 * kTransportUnavailable and one fixed text. Other operations answer with texts naming the missing
 * feature, except credential deletion, which succeeds. Further tests choose a campaign-send text
 * by delivery mode and attachment, check that the registry finds only exact kind names, and fix
 * the capabilities JSON member order.
 */
#include "domain/messaging/unselected_transport.h"

#include <gtest/gtest.h>

#include "domain/messaging/transport_registry.h"
#include "support/expected_matchers.h"
#include "support/named_case.h"

namespace lumapost {
namespace {

using ::lumapost::testing::CaseName;
using ::lumapost::testing::NamedCase;

using ::lumapost::testing::IsError;
using ::lumapost::testing::IsOk;

// Text shared by every connection and text-send refusal below.
constexpr const char* kNotSelected = "a production WhatsApp transport has not been selected";

TEST(UnselectedTransport, AnswersFixedFacts) {
  UnselectedTransport transport;
  EXPECT_EQ(transport.transport_kind(), "unconfigured");
  EXPECT_FALSE(transport.is_available());
  // Compared against a value-initialized TransportCapabilities.
  EXPECT_EQ(transport.capabilities("a"), TransportCapabilities{});
  // Serialized as adapterAvailable, status and detailCode, in that order.
  EXPECT_EQ(transport.credential_status("a"), (CredentialStatus{false, "unconfigured", "TRANSPORT_NOT_SELECTED"}));
  EXPECT_EQ(serialize_credential_status(transport.credential_status("a")),
            R"({"adapterAvailable":false,"status":"unconfigured","detailCode":"TRANSPORT_NOT_SELECTED"})");
}

TEST(UnselectedTransport, RefusesConnectionsAndSends) {
  UnselectedTransport transport;
  EXPECT_THAT(transport.connect("a"), IsError(ErrorKind::kTransportUnavailable, kNotSelected));
  EXPECT_THAT(transport.disconnect("a"), IsError(ErrorKind::kTransportUnavailable, kNotSelected));
  EXPECT_THAT(transport.reconnect("a"), IsError(ErrorKind::kTransportUnavailable, kNotSelected));
  EXPECT_THAT(transport.send_text({"a", "+60123456789", "hi", "k"}), IsError(ErrorKind::kTransportUnavailable, kNotSelected));
}

TEST(UnselectedTransport, KeepsTheDefaults) {
  UnselectedTransport transport;
  // These refusals use texts that name the missing feature, not kNotSelected.
  EXPECT_THAT(transport.save_credentials("a", {}),
              IsError(ErrorKind::kTransportUnavailable, "the active transport does not accept account credentials"));
  // Removing an account of this kind must not be blocked by its transport.
  EXPECT_THAT(transport.delete_credentials("a"), IsOk());
  EXPECT_THAT(transport.list_templates("a"), IsError(ErrorKind::kTransportUnavailable,
                                                     "the active transport does not support Meta template synchronization"));
  EXPECT_THAT(transport.submit_template({}),
              IsError(ErrorKind::kTransportUnavailable, "the active transport does not support Meta template submission"));
  EXPECT_THAT(transport.delete_template("a", "12345", "n"),
              IsError(ErrorKind::kTransportUnavailable, "the active transport does not support Meta template deletion"));
  EXPECT_THAT(transport.send_media({}),
              IsError(ErrorKind::kTransportUnavailable, "the active transport has not implemented media messages"));
}

// The first constructor argument goes to NamedCase and becomes the parameter's test name.
struct CampaignCase : NamedCase<CampaignCase> {
  const char* mode;
  bool with_attachment;
  const char* detail;
};

class UnselectedCampaignSend : public ::testing::TestWithParam<CampaignCase> {};

// The text depends on both mode and attachment. The template mode gives the template text whether
// or not there is an attachment. Session text gives kNotSelected without an attachment and the
// attachment text with one.
TEST_P(UnselectedCampaignSend, FailsWithTheDefaultsText) {
  UnselectedTransport transport;
  OutboundCampaignMessage message;
  message.delivery_mode = GetParam().mode;
  if (GetParam().with_attachment) message.attachment = MessagingAttachment{};
  EXPECT_THAT(transport.send_campaign_message(message), IsError(ErrorKind::kTransportUnavailable, GetParam().detail));
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnselectedCampaignSend,
    ::testing::Values(
        CampaignCase{"SessionText", "session_text", false, kNotSelected},
        CampaignCase{"Template", "meta_template", false, "the active transport has not implemented Meta template messages"},
        CampaignCase{"TemplateWithAttachment", "meta_template", true,
                     "the active transport has not implemented Meta template messages"},
        CampaignCase{"TextWithAttachment", "session_text", true,
                     "the active transport has not implemented campaign attachments"}),
    CaseName());

// Lookup by kind is exact. Case changes, trailing whitespace, newlines and the empty string all
// miss and return nullptr.
TEST(TransportRegistry, FindsOnlyTheExactKind) {
  TransportRegistry registry;
  auto unselected = std::make_shared<UnselectedTransport>();
  registry.emplace("unconfigured", unselected);
  registry.emplace("meta_cloud", std::make_shared<UnselectedTransport>());
  EXPECT_EQ(transport_for_type(registry, "unconfigured"), unselected);
  // kDefaultTransportKind resolves to the same shared_ptr registered under "unconfigured".
  EXPECT_EQ(transport_for_type(registry, kDefaultTransportKind), unselected);
  EXPECT_NE(transport_for_type(registry, "meta_cloud"), nullptr);
  for (std::string_view kind : {"Meta_Cloud", "META_CLOUD", "", "meta_cloud ", "unconfigured\n"}) {
    EXPECT_EQ(transport_for_type(registry, kind), nullptr) << kind;
  }
}

TEST(TransportCapabilitiesJson, WritesMembersInOrder) {
  // The nine flags are written in constructor order, which the JSON member order below follows.
  TransportCapabilities caps{true, true, true, true, true, false, false, false, false};
  EXPECT_EQ(serialize_transport_capabilities(caps),
            R"({"supportsText":true,"supportsImages":true,"supportsVideo":true,"supportsDocuments":true,)"
            R"("supportsVoice":true,"supportsGroupMessages":false,"supportsBackgroundReceive":false,)"
            R"("supportsReadActions":false,"supportsProfileLookup":false})");
}

}  // namespace
}  // namespace lumapost
