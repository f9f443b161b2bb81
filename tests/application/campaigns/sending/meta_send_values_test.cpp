/*
 * Turns a Meta template configuration, a campaign body and one recipient's variables into
 * MetaTemplateSendValues, and checks the result with a table. Each row parses its configuration
 * first and must parse cleanly; only the preparation step may fail. describe() flattens the body
 * parameters, the header variant and the buttons into one line, so a row shows every prepared
 * value as one string. A failing row names the ErrorKind and the exact message of the first
 * failure.
 */
#include "application/campaigns/sending/meta_send_values.h"

#include <gtest/gtest.h>

#include "application/templates/meta_config_reader.h"
#include "support/expected_matchers.h"
#include "support/named_case.h"

namespace lumapost::testing {
namespace {

using campaigns::MetaTemplateSendValues;

// One line per result: "body / header / buttons", so a table row shows every value at once.
//   body:    value@name, ...            header: "-", "T:value@name" or "L:lat|lon|name|address"
//   buttons: sub_type#index=value [ttlN] [flow-data], ...
std::string describe(const MetaTemplateSendValues& v) {
  // A named parameter shows as value@name, and a positional one as its value alone.
  auto parameter = [](const MetaTemplateParameterValue& p) {
    return p.value + (p.parameter_name ? "@" + *p.parameter_name : "");
  };
  std::string out;
  for (std::size_t i = 0; i < v.body_parameters.size(); ++i) out += (i ? "," : "") + parameter(v.body_parameters[i]);
  out += " / ";
  // The header is a variant: a text parameter, a location, or anything else, which prints as "-".
  if (const auto* text = std::get_if<MetaTemplateParameterValue>(&v.header)) out += "T:" + parameter(*text);
  else if (const auto* at = std::get_if<MetaTemplateLocation>(&v.header))
    out += "L:" + at->latitude + "|" + at->longitude + "|" + at->name + "|" + at->address;
  else out += "-";
  out += " / ";
  for (std::size_t i = 0; i < v.buttons.size(); ++i) {
    const auto& b = v.buttons[i];
    // index is the button's position in the configuration, so a static button still uses up an
    // index even though it produces no entry here.
    out += (i ? "," : "") + b.sub_type + "#" + std::to_string(b.index) + "=" + b.value;
    if (b.ttl_minutes) out += " ttl" + std::to_string(*b.ttl_minutes);
    // Flow data is printed as compact JSON with dump(), which shows how the rendered values were
    // placed into the object.
    if (b.flow_action_data) out += " " + b.flow_action_data->dump();
  }
  return out;
}

struct SendValuesCase : NamedCase<SendValuesCase> {
  const char* config;     // stored configuration text
  const char* body;       // the campaign's message body
  const char* variables;  // the recipient's resolved_variables_json
  const char* expected;   // describe() of the values, or nullptr when `error` is expected
  // The kind defaults to kValidation, which most failure rows expect.
  ErrorKind kind = ErrorKind::kValidation;
  const char* error = nullptr;
};

class PrepareMetaTemplateParameters : public ::testing::TestWithParam<SendValuesCase> {};

TEST_P(PrepareMetaTemplateParameters, GivesTheValuesOrTheFirstFailure) {
  const auto& c = GetParam();
  auto config = templates::parse_meta_template_config_json(c.config);
  ASSERT_TRUE(config.has_value()) << config.error();
  auto values = campaigns::prepare_meta_template_parameters(*config, c.body, c.variables);
  // Rows with expected set must succeed; the others must fail with the given kind and message.
  if (c.expected) {
    ASSERT_THAT(values, IsOk());
    EXPECT_EQ(describe(*values), c.expected);
  } else {
    EXPECT_THAT(values, IsError(c.kind, c.error));
  }
}

constexpr const char* kNamed =
    R"({"parameterFormat":"named","bodyParameters":[{"key":"first_name","value":"{{first_name}}"},{"key":"city","value":"{{city}}"}]})";
// Worked case: keys "1", "2" and "+10" read as numbers and sort to a, b, j. "x", " 1" and the
// 20-digit key are not taken as numbers and follow in their given order: x, s, o.
constexpr const char* kNumberedKeys =
    R"({"bodyParameters":[{"key":"x","value":"x"},{"key":"2","value":"b"},{"key":" 1","value":"s"},)"
    R"({"key":"+10","value":"j"},{"key":"1","value":"a"},{"key":"99999999999999999999","value":"o"}]})";
constexpr const char* kFirstName = R"({"bodyParameters":[{"key":"1","value":"{{first_name}}"}]})";
constexpr const char* kDear = R"({"bodyParameters":[{"key":"1","value":"Dear {{first_name}}"}]})";
constexpr const char* kSpaced = R"({"bodyParameters":[{"key":"1","value":" {{a}} "}]})";
constexpr const char* kHeaderParam =
    R"({"parameterFormat":"named","header":{"type":"text","text":"Hi {{name}}","parameter":{"key":"name","value":"{{first_name}}"}}})";
// Latitude and location name come from variables, while longitude and address are literal text.
// All four must end up non-empty.
constexpr const char* kLocation =
    R"({"header":{"type":"location","latitude":"{{lat}}","longitude":"101.6","locationName":"{{city}}","locationAddress":"1 Jalan"}})";
// Only the quick_reply button uses a variable. The phone and url buttons still hold positions 0
// and 1, so the reply button is at index 2.
constexpr const char* kButtons =
    R"({"buttons":[{"type":"phone_number","text":"Call","value":"+60123456789"},)"
    R"({"type":"url","text":"Site","value":"https://example.com"},{"type":"quick_reply","text":"Go","value":"{{code}}"}]})";
// One voice button has a blank literal value and a ttl; the other has an empty value. Only the
// first produces an entry, with an empty value.
constexpr const char* kVoice =
    R"({"buttons":[{"type":"voice_call","text":"Call","value":" ","ttlMinutes":60},{"type":"voice_call","text":"Call2","value":""}]})";
constexpr const char* kVoiceRendered = R"({"buttons":[{"type":"voice_call","text":"Call","value":"{{a}}"}]})";
constexpr const char* kCopy = R"({"buttons":[{"type":"copy_code","text":"Copy","value":"{{code}}"}]})";
constexpr const char* kQuickBlank = R"({"buttons":[{"type":"quick_reply","text":"Go","value":"  "}]})";
// The flow data is trimmed, then rendered, then read as JSON. Its variable sits inside a JSON
// string.
constexpr const char* kFlow =
    R"({"buttons":[{"type":"flow","text":"Open","value":"tok-{{code}}","flowActionData":" {\"screen\":\"{{screen}}\"} "}]})";
constexpr const char* kFlowBlank = R"({"buttons":[{"type":"flow","text":"Open","value":"t","flowActionData":"  "}]})";
constexpr const char* kFlowArray = R"({"buttons":[{"type":"flow","text":"Open","value":"t","flowActionData":"[{{code}}]"}]})";
constexpr const char* kAna = R"({"first_name":"Ana","city":"Ipoh"})";

INSTANTIATE_TEST_SUITE_P(
    Table, PrepareMetaTemplateParameters,
    ::testing::Values(
        SendValuesCase{"NamedCarriesKeys", kNamed, "", kAna, "Ana@first_name,Ipoh@city / - / "},
        SendValuesCase{"NumberedSortsByNumberThenOthersInOrder", kNumberedKeys, "", "{}", "a,b,j,x,s,o / - / "},
        SendValuesCase{"NoMappingsListsBodyVariables", "{}", "Hi {{First_Name}} at {{company}}, {{first_name}}",
                       kAna, "Ana,,Ana / - / "},
        SendValuesCase{"NoMappingsBadSyntax", "{}", "Hi {{first name}}", kAna, nullptr, ErrorKind::kValidation,
                       "campaign variables must use {{field_name}} syntax"},
        SendValuesCase{"EmptyVariableMissing", kFirstName, "", R"({"first_name":""})", nullptr, ErrorKind::kValidation,
                       "a required Meta template parameter is missing"},
        SendValuesCase{"PartlyRenderedStillMissing", kDear, "", R"({"first_name":""})", nullptr,
                       ErrorKind::kValidation, "a required Meta template parameter is missing"},
        SendValuesCase{"BlankRenderedMissing", kSpaced, "", R"({"a":"  "})", nullptr, ErrorKind::kValidation,
                       "a required Meta template parameter is missing"},
        SendValuesCase{"RenderedTextKeptUntrimmed", kSpaced, "", R"({"a":"x"})", " x  / - / "},
        SendValuesCase{"VariablesArray", kFirstName, "", "[]", nullptr, ErrorKind::kInternal,
                       "campaign template variables are invalid"},
        SendValuesCase{"VariablesNumberValue", kFirstName, "", R"({"first_name":1})", nullptr, ErrorKind::kInternal,
                       "campaign template variables are invalid"},
        SendValuesCase{"VariablesNotJson", "{}", "", "{", nullptr, ErrorKind::kInternal,
                       "campaign template variables are invalid"},
        SendValuesCase{"TextHeaderWithoutParameter", R"({"header":{"type":"text","text":"Hello"}})", "", "{}",
                       " / - / "},
        SendValuesCase{"ImageHeader", R"({"header":{"type":"image"}})", "", "{}", " / - / "},
        SendValuesCase{"TextHeaderParameter", kHeaderParam, "", kAna, " / T:Ana@name / "},
        SendValuesCase{"TextHeaderParameterMissing", kHeaderParam, "", "{}", nullptr, ErrorKind::kValidation,
                       "the Meta template header parameter is missing"},
        SendValuesCase{"LocationRendersFour", kLocation, "", R"({"lat":"3.1","city":"Ipoh"})",
                       " / L:3.1|101.6|Ipoh|1 Jalan / "},
        SendValuesCase{"LocationMissing", kLocation, "", R"({"lat":"3.1"})", nullptr, ErrorKind::kValidation,
                       "the Meta template location has missing values"},
        SendValuesCase{"ButtonPositionsCountEveryButton", kButtons, "", R"({"code":"C1"})", " / - / quick_reply#2=C1"},
        SendValuesCase{"ButtonValueMissing", kButtons, "", "{}", nullptr, ErrorKind::kValidation,
                       "a Meta template button value is missing"},
        SendValuesCase{"QuickReplyBlank", kQuickBlank, "", "{}", nullptr, ErrorKind::kValidation,
                       "a Meta template button value is missing"},
        SendValuesCase{"VoiceCallBlankWithTtl", kVoice, "", "{}", " / - / voice_call#0= ttl60"},
        SendValuesCase{"VoiceCallKeepsBlankRendering", kVoiceRendered, "", R"({"a":"  "})", " / - / voice_call#0=  "},
        SendValuesCase{"CopyCode20", kCopy, "", R"({"code":"ABCDEFGHIJKLMNOPQRST"})",
                       " / - / copy_code#0=ABCDEFGHIJKLMNOPQRST"},
        SendValuesCase{"CopyCode21", kCopy, "", R"({"code":"ABCDEFGHIJKLMNOPQRSTU"})", nullptr,
                       ErrorKind::kValidation, "a Meta copy offer code exceeds 20 characters"},
        SendValuesCase{"FlowRendersData", kFlow, "", R"({"code":"7","screen":"WELCOME"})",
                       R"( / - / flow#0=tok-7 {"screen":"WELCOME"})"},
        SendValuesCase{"FlowValueCannotAddMembers", kFlow, "", R"({"code":"7","screen":"\",\"screen\":\"X"})",
                       R"( / - / flow#0=tok-7 {"screen":"\",\"screen\":\"X"})"},
        SendValuesCase{"FlowBlankDataIsEmptyObject", kFlowBlank, "", "{}", " / - / flow#0=t {}"},
        SendValuesCase{"FlowDataMissing", kFlow, "", R"({"code":"7"})", nullptr, ErrorKind::kValidation,
                       "Meta Flow action data has a missing value"},
        SendValuesCase{"FlowDataNotObject", kFlowArray, "", R"({"code":"7"})", nullptr, ErrorKind::kValidation,
                       "Meta Flow action data must be a JSON object"},
        // The variables are read first, the body before the header and the header before the buttons.
        SendValuesCase{"BodyFailsBeforeButtons", R"({"bodyParameters":[{"key":"1","value":"{{x}}"}],"buttons":[{"type":"quick_reply","text":"Go","value":" "}]})",
                       "", "{}", nullptr, ErrorKind::kValidation, "a required Meta template parameter is missing"}),
    CaseName());

}  // namespace
}  // namespace lumapost::testing
