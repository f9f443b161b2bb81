/*
 * Tests check_template_meta_config, which validates a template's Meta configuration JSON, and
 * default_template_meta_config, which supplies the starting configuration. Each table case is
 * parsed with json::read_command_input and must either pass or fail with kValidation carrying one
 * of two details: kInvalidMetaButtons when there is no buttons array, including when the top level
 * is not an object, and kInvalidMetaConfig for every other fault. Small string builders assemble
 * the configurations so that each case changes one thing, such as button count, button order, text
 * length or a field specific to one button type.
 */
#include "application/templates/template_meta_check.h"

#include <gtest/gtest.h>

#include <string>

#include "support/expected_matchers.h"

namespace lumapost::templates {
namespace {

using ::lumapost::testing::IsError;
using ::lumapost::testing::IsOk;

TEST(DefaultTemplateMetaConfig, IsStoredInItsCompactSortedFormAndPassesTheCheck) {
  // The expected dump has its keys sorted and no whitespace, and the default must also pass its
  // own check.
  const json::Value config = default_template_meta_config();
  EXPECT_EQ(config.dump(),
            R"({"bodyParameters":[],"buttons":[],"footer":"","header":{"latitude":"","locationAddress":"",)"
            R"("locationName":"","longitude":"","text":"","type":"none"},"parameterFormat":"named"})");
  EXPECT_THAT(check_template_meta_config(config), IsOk());
}

// kBadButtons and kBadConfig name the two validation details the check can return.
enum class Outcome { kPasses, kBadButtons, kBadConfig };

struct Case {
  const char* test_name;
  std::string config;  // a whole configuration, or the buttons of an otherwise valid one
  Outcome outcome;

  // Makes gtest print only the case name instead of the whole configuration.
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.test_name; }
};

std::string with_buttons(const std::string& buttons) {
  // A minimal passing configuration (named parameters, header of type none) into which only the
  // buttons vary.
  return R"({"parameterFormat":"named","header":{"type":"none"},"buttons":[)" + buttons + "]}";
}

std::string button(const std::string& type, const std::string& extra = R"("value":"v")") {
  // Every button gets the text "Tap"; extra defaults to a "value" field, and an empty extra leaves
  // the button with no value at all.
  return R"({"type":")" + type + R"(","text":"Tap")" + (extra.empty() ? "" : "," + extra) + "}";
}

std::string repeat(const std::string& item, int times, const std::string& separator = ",") {
  std::string out;
  // Joins the copies with the separator, so an empty separator just concatenates them, as the
  // 25-character text case needs.
  for (int i = 0; i < times; ++i) out += (i ? separator : "") + item;
  return out;
}

// A url button needs a real address as its value and a phone_number button needs a number, so each
// gets its own value instead of "v".
const std::string kQuick = button("quick_reply");
const std::string kUrl = button("url", R"("value":"https://shop.example/o")");
const std::string kPhone = button("phone_number", R"("value":"+60123456789")");

std::string url_button(const std::string& fields) { return with_buttons(button("url", fields)); }
std::string voice_call(const std::string& fields) { return with_buttons(button("voice_call", fields)); }
std::string flow(const std::string& fields) { return with_buttons(button("flow", fields)); }
// Builds a button whose text is exactly length characters, for probing the text limits.
std::string text_button(const std::string& type, int length) {
  return with_buttons(R"({"type":")" + type + R"(","text":")" + std::string(length, 'x') + R"(","value":"v"})");
}

// Rules shown by the table: unknown members anywhere are ignored; only "named" or "numbered"
// parameterFormat; a header is required and its type is lower case; at most 10 quick replies, 2
// URLs, 1 phone number and 1 flow; quick replies are grouped at the start or end; button text is
// non-blank, at most 25 characters counted as characters (voice_call 21 fails); copy_code at most
// 20; voice_call ttlMinutes an integer from 1 to 43200, value at most 512; flows need a value, and
// flowActionData must parse to an object.
const Case kCases[] = {
    {"ButtonsMissing", R"({"parameterFormat":"named","header":{"type":"none"}})", Outcome::kBadButtons},
    {"ButtonsAnObject", R"({"parameterFormat":"named","header":{"type":"none"},"buttons":{}})", Outcome::kBadButtons},
    {"ButtonsNull", R"({"parameterFormat":"named","header":{"type":"none"},"buttons":null})", Outcome::kBadButtons},
    {"NotAnObject", R"([[],"named"])", Outcome::kBadButtons},
    {"ButtonsEmpty", with_buttons(""), Outcome::kPasses},
    {"UnknownMembersAnywhere", R"({"parameterFormat":"numbered","header":{"type":"text","x":1},"buttons":[)" +
                                   button("quick_reply", R"("value":"v","flowId":"f")") + R"(],"extra":[1]})",
     Outcome::kPasses},
    {"ParameterFormatPositional", R"({"parameterFormat":"positional","header":{"type":"none"},"buttons":[]})",
     Outcome::kBadConfig},
    {"HeaderMissing", R"({"parameterFormat":"named","buttons":[]})", Outcome::kBadConfig},
    {"HeaderTypeInCapitals", R"({"parameterFormat":"named","header":{"type":"TEXT"},"buttons":[]})",
     Outcome::kBadConfig},
    {"TenQuickReplies", with_buttons(repeat(kQuick, 10)), Outcome::kPasses},
    {"ElevenQuickReplies", with_buttons(repeat(kQuick, 11)), Outcome::kBadConfig},
    {"TwoUrls", with_buttons(repeat(kUrl, 2)), Outcome::kPasses},
    {"ThreeUrls", with_buttons(repeat(kUrl, 3)), Outcome::kBadConfig},
    {"TwoPhoneNumbers", with_buttons(repeat(kPhone, 2)), Outcome::kBadConfig},
    {"TwoFlows", with_buttons(repeat(button("flow"), 2)), Outcome::kBadConfig},
    {"QuickRepliesFirst", with_buttons(kQuick + "," + kQuick + "," + kUrl), Outcome::kPasses},
    {"QuickRepliesLast", with_buttons(kUrl + "," + kQuick + "," + kQuick), Outcome::kPasses},
    {"QuickRepliesSplit", with_buttons(kQuick + "," + kUrl + "," + kQuick), Outcome::kBadConfig},
    {"QuickReplyInTheMiddle", with_buttons(kUrl + "," + kQuick + "," + kPhone), Outcome::kBadConfig},
    {"TextOfTwentyFive", text_button("quick_reply", 25), Outcome::kPasses},
    {"TextOfTwentySix", text_button("quick_reply", 26), Outcome::kBadConfig},
    {"TextOnlySpaces", with_buttons(R"({"type":"quick_reply","text":"   ","value":"v"})"), Outcome::kBadConfig},
    {"TextCountsCharactersNotBytes", with_buttons(R"({"type":"quick_reply","text":")" + repeat("é", 25, "") +
                                                  R"(","value":"v"})"),
     Outcome::kPasses},
    {"VoiceCallTextOfTwentyOne", text_button("voice_call", 21), Outcome::kBadConfig},
    {"UnknownButtonType", with_buttons(button("call_me")), Outcome::kBadConfig},
    {"ButtonTypeNotAString", with_buttons(R"({"type":1,"text":"Tap","value":"v"})"), Outcome::kBadConfig},
    {"QuickReplyWithoutValue", with_buttons(button("quick_reply", "")), Outcome::kBadConfig},
    {"CopyCodeOfTwenty", with_buttons(button("copy_code", R"("value":")" + std::string(20, '7') + "\"")),
     Outcome::kPasses},
    {"CopyCodeOfTwentyOne", with_buttons(button("copy_code", R"("value":")" + std::string(21, '7') + "\"")),
     Outcome::kBadConfig},
    {"VoiceCallWithoutTtlOrValue", voice_call(""), Outcome::kPasses},
    {"VoiceCallTtlAtMost", voice_call(R"("ttlMinutes":43200)"), Outcome::kPasses},
    {"VoiceCallTtlAboveMost", voice_call(R"("ttlMinutes":43201)"), Outcome::kBadConfig},
    {"VoiceCallTtlZero", voice_call(R"("ttlMinutes":0)"), Outcome::kBadConfig},
    {"VoiceCallTtlNull", voice_call(R"("ttlMinutes":null)"), Outcome::kBadConfig},
    {"VoiceCallTtlFraction", voice_call(R"("ttlMinutes":1.5)"), Outcome::kBadConfig},
    {"VoiceCallTtlString", voice_call(R"("ttlMinutes":"60")"), Outcome::kBadConfig},
    {"VoiceCallValueTooLong", voice_call(R"("value":")" + std::string(513, 'v') + "\""), Outcome::kBadConfig},
    {"FlowWithoutActionData", flow(R"("value":"flow-1")"), Outcome::kPasses},
    {"FlowActionDataObject", flow(R"("value":"flow-1","flowActionData":"{\"screen\":\"A\"}")"), Outcome::kPasses},
    {"FlowActionDataArray", flow(R"("value":"flow-1","flowActionData":"[]")"), Outcome::kBadConfig},
    {"FlowActionDataNotJson", flow(R"("value":"flow-1","flowActionData":"{screen")"), Outcome::kBadConfig},
    {"FlowWithoutValue", flow(""), Outcome::kBadConfig},
    {"StaticUrl", url_button(R"("urlType":"static","value":"http://shop.example")"), Outcome::kPasses},
    {"StaticUrlWithPlaceholder", url_button(R"("urlType":"static","value":"https://shop.example/{{1}}")"),
     Outcome::kBadConfig},
    {"StaticUrlNotAnAddress", url_button(R"("urlType":"static","value":"orders/1")"), Outcome::kBadConfig},
    {"DynamicUrlFieldKey", url_button(R"("urlType":"dynamic","value":"order_id")"), Outcome::kPasses},
    {"DynamicUrlCapitalAddress", url_button(R"("urlType":"dynamic","value":"HTTPS://shop.example")"),
     Outcome::kBadConfig},
    {"DynamicUrlEmpty", url_button(R"("urlType":"dynamic","value":"  ")"), Outcome::kBadConfig},
    {"UrlTypeAbsentAddress", url_button(R"("value":" https://shop.example/a ")"), Outcome::kPasses},
    {"UrlTypeNullVariablePart", url_button(R"("urlType":null,"value":"order_id")"), Outcome::kPasses},
    {"UrlTypeAbsentAddressWithPlaceholder", url_button(R"("value":"https://shop.example/{{1}}")"),
     Outcome::kBadConfig},
    {"UrlTypeUnknown", url_button(R"("urlType":"Static","value":"https://shop.example")"), Outcome::kBadConfig},
};

// Each case supplies its own configuration, so no fixture state is shared between cases.
class TemplateMetaCheck : public ::testing::TestWithParam<Case> {};

TEST_P(TemplateMetaCheck, AcceptsOrNamesTheFailure) {
  const Case& c = GetParam();
  // Failing here means the case's JSON is malformed, not that the check rejected it.
  auto config = json::read_command_input(c.config);
  ASSERT_TRUE(config) << c.config;
  // The switch picks the expectation: success, or a validation error with exactly the detail the
  // outcome names.
  switch (c.outcome) {
    case Outcome::kPasses: EXPECT_THAT(check_template_meta_config(*config), IsOk()) << c.config; break;
    case Outcome::kBadButtons:
      EXPECT_THAT(check_template_meta_config(*config), IsError(ErrorKind::kValidation, kInvalidMetaButtons))
          << c.config;
      break;
    case Outcome::kBadConfig:
      EXPECT_THAT(check_template_meta_config(*config), IsError(ErrorKind::kValidation, kInvalidMetaConfig))
          << c.config;
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, TemplateMetaCheck, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.test_name); });

}  // namespace
}  // namespace lumapost::templates
