/*
 * Tests how a campaign message in `meta_template` mode is turned into a template send request. The
 * fixture answers the messages and media paths of the phone number, and each test compares the
 * last messages body with a golden file. A parameter table changes one field of a base message and
 * expects a validation error with no request at all. A final test pins the order and count of the
 * accepted template language codes and the way they are matched.
 */
#include <gtest/gtest.h>

#include "infrastructure/meta_cloud/template_languages.h"
#include "meta_fixture.h"
#include "support/named_case.h"

namespace lumapost::testing {
namespace {

// The constructor registers both replies before each test body runs, so every test can send
// without setting up the fake itself.
class MetaTemplateMessage : public MetaTransportTest {
 protected:
  MetaTemplateMessage() {
    server_.reply(path(std::string(kPhoneId) + "/messages"), FakeGraphServer::json(R"({"messages":[{"id":"wamid.T"}]})"));
    server_.reply(path(std::string(kPhoneId) + "/media"), FakeGraphServer::json(R"({"id":"media-9"})"));
  }
  // The template name and language are padded with spaces, and the message is still accepted, so
  // both are trimmed before they are checked.
  static OutboundCampaignMessage base() {
    OutboundCampaignMessage m;
    m.account_id = kAccount;
    m.destination = "+60123456789";
    m.delivery_mode = "meta_template";
    m.template_name = "  order_update ";
    m.template_language = " en_US ";
    return m;
  }
  // Scans every logged request and keeps the body of the last one sent to the messages path,
  // skipping media uploads; it returns an empty string if no message was sent.
  std::string last_message_body() {
    std::string body;
    for (auto& r : server_.requests()) {
      if (r.path == path(std::string(kPhoneId) + "/messages")) body = r.body;
    }
    return body;
  }
};

// In template mode the free `body` text is not sent. Button fields are sub type, value, TTL,
// action data and index, so the voice call button sends only a TTL of 43,200 and the flow button
// sends an empty data object at index 9.
TEST_F(MetaTemplateMessage, SendsHeaderBodyAndButtonParameters) {
  auto m = base();
  m.body = "never sent";
  m.template_header = MetaTemplateParameterValue{" Aina ", "first_name"};
  m.template_body_parameters = {{" RM 20 ", std::nullopt}, {"Friday", "day"}};
  m.template_buttons = {
      {"url", " track/123 ", std::nullopt, std::nullopt, 0},
      {"quick_reply", "stop", std::nullopt, std::nullopt, 1},
      {"copy_code", " SAVE20 ", std::nullopt, std::nullopt, 2},
      {"voice_call", "", 43'200, std::nullopt, 3},
      {"flow", " tok ", std::nullopt, nlohmann::json::object(), 9},
  };
  EXPECT_THAT(transport_->send_campaign_message(m), IsOkAndHolds(OutboundSendReceipt{"wamid.T", false}));
  EXPECT_EQ(last_message_body(), golden("template_message.json"));
}

// A message with no header, parameters or buttons gives a payload with no components. The location
// header accepts latitude -90 and longitude 180 with padding, so both limits are inclusive.
TEST_F(MetaTemplateMessage, SendsALocationHeaderAndNoComponentsWhenEmpty) {
  EXPECT_THAT(transport_->send_campaign_message(base()), IsOk());
  EXPECT_EQ(last_message_body(), golden("template_message_plain.json"));
  auto m = base();
  m.template_header = MetaTemplateLocation{" -90 ", "180", " Shop ", " 1 Jalan "};
  EXPECT_THAT(transport_->send_campaign_message(m), IsOk());
  EXPECT_EQ(last_message_body(), golden("template_message_location.json"));
}

// An attachment takes the place of any parameter header, so "ignored" never reaches the payload. A
// voice attachment is refused, since only image, video and document headers are allowed.
TEST_F(MetaTemplateMessage, UsesTheAttachmentAsTheMediaHeader) {
  auto m = base();
  m.attachment = attachment("document", "application/pdf", "menu.pdf", 10);
  m.template_header = MetaTemplateParameterValue{"ignored", std::nullopt};
  EXPECT_THAT(transport_->send_campaign_message(m), IsOk());
  EXPECT_EQ(last_message_body(), golden("template_message_document.json"));
  m.attachment = attachment("voice", "audio/ogg", "n.ogg", 10);
  EXPECT_THAT(transport_->send_campaign_message(m),
              IsError(ErrorKind::kValidation, "Meta template headers support image, video, or document attachments only"));
}

// One table row: a name, a change applied to the base message, and the validation detail expected.
struct CheckCase : NamedCase<CheckCase> {
  std::function<void(OutboundCampaignMessage&)> change;
  const char* detail;
};

class MetaTemplateChecks : public MetaTemplateMessage, public ::testing::WithParamInterface<CheckCase> {};

// Every case must fail validation with zero requests, so checks also run before any media upload.
TEST_P(MetaTemplateChecks, RefusesBeforeAnyRequest) {
  auto m = base();
  GetParam().change(m);
  EXPECT_THAT(transport_->send_campaign_message(m), IsError(ErrorKind::kValidation, GetParam().detail));
  EXPECT_EQ(server_.request_count(), 0u);
}

// The index comes third here but is the last field of `MetaTemplateButtonValue`, so the arguments
// are reordered when the struct is built.
MetaTemplateButtonValue button(std::string sub, std::string value, std::uint32_t index = 0,
                               std::optional<std::uint32_t> ttl = std::nullopt,
                               std::optional<nlohmann::json> data = std::nullopt) {
  return MetaTemplateButtonValue{std::move(sub), std::move(value), ttl, std::move(data), index};
}

constexpr const char* kParam = "Meta template parameters must contain 1 to 1,024 characters";
constexpr const char* kName = "named Meta parameters must use lowercase letters, numbers, and underscores";
constexpr const char* kButton = "Meta template button configuration is invalid";
constexpr const char* kLocation = "Meta template locations require a name and address up to 1,000 characters";

// Parameter names may not start with a digit or an underscore and may not exceed 80 characters. A
// button index of 10 is refused, while 9 passes above, and sub types are case-sensitive. A TTL
// must lie in 1 to 43,200. A 1,025-character voice payload gets the general parameter error rather
// than the 512-character one, so the parameter length check comes first. A voice button needs a
// payload or a TTL, and flow data must be a JSON object. A location name of one space plus 1,000
// characters fails, so its length is measured before any trimming.
INSTANTIATE_TEST_SUITE_P(
    Table, MetaTemplateChecks,
    ::testing::Values(
        CheckCase{"BadMode", [](auto& m) { m.delivery_mode = "Meta_Template"; }, "the campaign delivery mode is invalid"},
        CheckCase{"NameCapital", [](auto& m) { m.template_name = "Order"; },
                  "the Meta template name must use lowercase letters, numbers, and underscores"},
        CheckCase{"NameHyphen", [](auto& m) { m.template_name = "order-update"; },
                  "the Meta template name must use lowercase letters, numbers, and underscores"},
        CheckCase{"NameAbsent", [](auto& m) { m.template_name.reset(); },
                  "the Meta template name must use lowercase letters, numbers, and underscores"},
        CheckCase{"LanguageCase", [](auto& m) { m.template_language = "en_us"; }, "the Meta template language code is invalid"},
        CheckCase{"BodyBlank", [](auto& m) { m.template_body_parameters = {{"   ", std::nullopt}}; }, kParam},
        CheckCase{"Body1025", [](auto& m) { m.template_body_parameters = {{std::string(1025, 'b'), std::nullopt}}; }, kParam},
        CheckCase{"NameDigitFirst", [](auto& m) { m.template_body_parameters = {{"v", "1st"}}; }, kName},
        CheckCase{"NameUnderscoreFirst", [](auto& m) { m.template_body_parameters = {{"v", "_x"}}; }, kName},
        CheckCase{"ParamNameCapital", [](auto& m) { m.template_header = MetaTemplateParameterValue{"v", "firstName"}; }, kName},
        CheckCase{"Name81", [](auto& m) { m.template_body_parameters = {{"v", std::string(81, 'n')}}; }, kName},
        CheckCase{"Index10", [](auto& m) { m.template_buttons = {button("url", "x", 10)}; }, kButton},
        CheckCase{"UnknownSubType", [](auto& m) { m.template_buttons = {button("URL", "x")}; }, kButton},
        CheckCase{"CopyCode21", [](auto& m) { m.template_buttons = {button("copy_code", " " + std::string(21, 'c'))}; },
                  "Meta copy offer code exceeds 20 characters"},
        CheckCase{"TtlZero", [](auto& m) { m.template_buttons = {button("voice_call", "", 0, 0)}; },
                  "Meta voice call button TTL is invalid"},
        CheckCase{"Ttl43201", [](auto& m) { m.template_buttons = {button("voice_call", "", 0, 43'201)}; },
                  "Meta voice call button TTL is invalid"},
        CheckCase{"VoicePayload513", [](auto& m) { m.template_buttons = {button("voice_call", std::string(513, 'p'))}; },
                  "Meta voice call payload exceeds 512 characters"},
        CheckCase{"VoicePayload1025", [](auto& m) { m.template_buttons = {button("voice_call", std::string(1025, 'p'))}; },
                  kParam},
        CheckCase{"VoiceNothing", [](auto& m) { m.template_buttons = {button("voice_call", "  ")}; },
                  "Meta voice call button has no send-time override"},
        CheckCase{"FlowArray", [](auto& m) { m.template_buttons = {button("flow", "t", 0, {}, nlohmann::json::array())}; },
                  "Meta Flow button action data must be an object"},
        CheckCase{"FlowAbsent", [](auto& m) { m.template_buttons = {button("flow", "t")}; },
                  "Meta Flow button action data must be an object"},
        CheckCase{"LatitudeOver", [](auto& m) { m.template_header = MetaTemplateLocation{"90.0001", "0", "n", "a"}; },
                  "the Meta location latitude is invalid"},
        CheckCase{"LatitudeText", [](auto& m) { m.template_header = MetaTemplateLocation{"north", "0", "n", "a"}; },
                  "the Meta location latitude is invalid"},
        CheckCase{"LatitudeNan", [](auto& m) { m.template_header = MetaTemplateLocation{"NaN", "0", "n", "a"}; },
                  "the Meta location latitude is invalid"},
        CheckCase{"LongitudeOver", [](auto& m) { m.template_header = MetaTemplateLocation{"0", "-180.5", "n", "a"}; },
                  "the Meta location longitude is invalid"},
        CheckCase{"LocationNameSpaces",
                  [](auto& m) { m.template_header = MetaTemplateLocation{"0", "0", " " + std::string(1000, 'n'), "a"}; },
                  kLocation},
        CheckCase{"LocationAddressBlank", [](auto& m) { m.template_header = MetaTemplateLocation{"0", "0", "n", "  "}; },
                  kLocation}),
    CaseName());

// The list holds 111 codes in a fixed order that is not strictly alphabetical ("prs_AF" follows
// "da"). Matching trims surrounding white space, tab included, but is case-sensitive.
TEST(MetaTemplateLanguages, HoldsTheCodesInOrder) {
  ASSERT_EQ(meta::kMetaTemplateLanguages.size(), 111u);
  EXPECT_EQ(meta::kMetaTemplateLanguages.front(), "af");
  EXPECT_EQ(meta::kMetaTemplateLanguages[20], "prs_AF");
  EXPECT_EQ(meta::kMetaTemplateLanguages[25], "en_US");
  EXPECT_EQ(meta::kMetaTemplateLanguages.back(), "zu");
  std::string joined;
  // Each code is followed by a comma, so the expected string ends with one too.
  for (auto code : meta::kMetaTemplateLanguages) joined += std::string(code) + ",";
  EXPECT_EQ(joined,
            "af,sq,ar,ar_EG,ar_AE,ar_LB,ar_MA,ar_QA,az,be_BY,bn,bn_IN,bg,ca,zh_CN,zh_HK,zh_TW,hr,cs,da,prs_AF,nl,nl_BE,en,"
            "en_GB,en_US,en_AE,en_AU,en_CA,en_GH,en_IE,en_IN,en_JM,en_MY,en_NZ,en_QA,en_SG,en_UG,en_ZA,et,fil,fi,fr,fr_BE,"
            "fr_CA,fr_CH,fr_CI,fr_MA,ka,de,de_AT,de_CH,el,gu,ha,he,hi,hu,id,ga,it,ja,kn,kk,rw_RW,ko,ky_KG,lo,lv,lt,mk,ms,ml,"
            "mr,nb,ps_AF,fa,pl,pt_BR,pt_PT,pa,ro,ru,sr,si_LK,sk,sl,es,es_AR,es_CL,es_CO,es_CR,es_DO,es_EC,es_HN,es_MX,es_PA,"
            "es_PE,es_ES,es_UY,sw,sv,ta,te,th,tr,uk,ur,uz,vi,zu,");
  EXPECT_TRUE(meta::is_meta_template_language(" en_US\t"));
  EXPECT_FALSE(meta::is_meta_template_language("EN_US"));
}

}  // namespace
}  // namespace lumapost::testing
