// From a campaign's configuration and one recipient's variables to the request Meta receives.
#include <gtest/gtest.h>

#include "application/campaigns/sending/meta_send_values.h"
#include "application/templates/meta_config_reader.h"
#include "infrastructure/meta_cloud/meta_fixture.h"

namespace lumapost::testing {
namespace {

class MetaSendRequest : public MetaTransportTest {};

TEST_F(MetaSendRequest, SendsTheRecipientsHeaderBodyAndButtonComponents) {
  // Any request posted to the phone's messages path receives one accepted message with id wamid.S.
  server_.reply(path(std::string(kPhoneId) + "/messages"), FakeGraphServer::json(R"({"messages":[{"id":"wamid.S"}]})"));
  auto config = templates::parse_meta_template_config_json(
      R"({"parameterFormat":"named",)"
      R"("bodyParameters":[{"key":"first_name","value":"{{first_name}}"},{"key":"order","value":"#{{order}}"}],)"
      R"("header":{"type":"text","text":"Hi {{name}}","parameter":{"key":"name","value":"{{first_name}}"}},)"
      R"("buttons":[{"type":"url","text":"Track","value":"t/{{order}}","urlType":"dynamic"},)"
      R"({"type":"quick_reply","text":"Stop","value":"stop-{{order}}"}]})");
  ASSERT_TRUE(config.has_value()) << config.error();
  // The body text passed in is empty because the configuration supplies its own bodyParameters.
  // The variables fill {{first_name}} and {{order}}.
  auto values = campaigns::prepare_meta_template_parameters(*config, "", R"({"first_name":"Ana","order":"A17"})");
  ASSERT_THAT(values, IsOk());

  OutboundCampaignMessage m;
  m.account_id = kAccount;
  m.destination = "+60123456789";
  m.delivery_mode = "meta_template";
  m.template_name = "order_ready";
  m.template_language = "en_US";
  m.template_header = values->header;
  m.template_body_parameters = values->body_parameters;
  m.template_buttons = values->buttons;
  // The expected receipt is wamid.S with its flag false, the same form the runner treats as a
  // confirmed acceptance.
  EXPECT_THAT(transport_->send_campaign_message(m), IsOkAndHolds(OutboundSendReceipt{"wamid.S", false}));
  ASSERT_EQ(server_.requests().size(), 1u);
  // The whole JSON request body must match the stored golden file byte for byte, which pins the
  // header, body and button component layout.
  EXPECT_EQ(server_.requests().front().body, golden("campaign_recipient_template.json"));
}

}  // namespace
}  // namespace lumapost::testing
