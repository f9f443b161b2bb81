// A campaign send session keeps the parsed credentials between sends, yet every send follows the
// credential store as a lone send would: a change, a removal or a broken entry counts at once.
#include <gtest/gtest.h>

#include "infrastructure/meta_cloud/meta_credentials.h"
#include "meta_fixture.h"

namespace lumapost::testing {
namespace {

constexpr const char* kOtherPhoneId = "112233445566";
constexpr const char* kOtherToken = "EAAGotherTOKENvalue0987654321secret";

class MetaCampaignSendSession : public MetaTransportTest {
 protected:
  MetaCampaignSendSession() {
    server_.reply(path(std::string(kPhoneId) + "/messages"), FakeGraphServer::json(R"({"messages":[{"id":"wamid.A"}]})"));
    server_.reply(path(std::string(kOtherPhoneId) + "/messages"),
                  FakeGraphServer::json(R"({"messages":[{"id":"wamid.B"}]})"));
  }
  static OutboundCampaignMessage message(std::string destination = "+60123456789") {
    OutboundCampaignMessage m;
    m.account_id = kAccount;
    m.destination = std::move(destination);
    m.body = "Hello";
    m.delivery_mode = "session_text";
    return m;
  }
  // Path and bearer token of the last request, or "-" when none was made.
  std::string last_request() {
    const auto requests = server_.requests();
    if (requests.empty()) return "-";
    return requests.back().path + " " + requests.back().header("authorization");
  }
};

TEST_F(MetaCampaignSendSession, EachSendFollowsTheStoredCredentials) {
  auto session = transport_->open_campaign_send_session();
  const std::string first = path(std::string(kPhoneId) + "/messages") + " Bearer " + kToken;
  const std::string second = path(std::string(kOtherPhoneId) + "/messages") + " Bearer " + kOtherToken;

  EXPECT_THAT(session->send(message()), IsOkAndHolds(OutboundSendReceipt{"wamid.A", false}));
  EXPECT_THAT(session->send(message()), IsOkAndHolds(OutboundSendReceipt{"wamid.A", false}));
  EXPECT_EQ(last_request(), first);

  ASSERT_THAT(transport_->save_credentials(kAccount, {kWaba, kOtherPhoneId, "v24.0", kOtherToken}), IsOk());
  EXPECT_THAT(session->send(message()), IsOkAndHolds(OutboundSendReceipt{"wamid.B", false}));
  EXPECT_EQ(last_request(), second);

  ASSERT_THAT(transport_->delete_credentials(kAccount), IsOk());
  EXPECT_THAT(session->send(message()),
              IsError(ErrorKind::kAuthenticationRequired, "Meta credentials are missing"));
  ASSERT_TRUE(store_->set_secret(meta::meta_credential_key(kAccount), R"({"wabaId":"1"})").has_value());
  EXPECT_THAT(session->send(message()),
              IsError(ErrorKind::kAuthenticationRequired, "stored Meta credentials are invalid"));
  EXPECT_EQ(server_.requests().size(), 3U);

  ASSERT_THAT(transport_->save_credentials(kAccount, {kWaba, kPhoneId, "v24.0", kToken}), IsOk());
  EXPECT_THAT(session->send(message()), IsOkAndHolds(OutboundSendReceipt{"wamid.A", false}));
  EXPECT_EQ(last_request(), first);
}

TEST_F(MetaCampaignSendSession, RefusesWhatALoneSendRefusesBeforeAnyRequest) {
  auto session = transport_->open_campaign_send_session();
  auto bad_mode = message();
  bad_mode.delivery_mode = "sms";
  auto empty_body = message();
  empty_body.body.clear();
  for (const auto& m : {bad_mode, message("+12"), empty_body}) {
    SCOPED_TRACE(m.delivery_mode + " " + m.destination + " '" + m.body + "'");
    const auto alone = transport_->send_campaign_message(m);
    const auto in_session = session->send(m);
    ASSERT_FALSE(alone.has_value());
    ASSERT_FALSE(in_session.has_value());
    EXPECT_EQ(in_session.error().kind(), alone.error().kind());
    EXPECT_EQ(in_session.error().detail(), alone.error().detail());
  }
  EXPECT_EQ(last_request(), "-");
}

}  // namespace
}  // namespace lumapost::testing
