/*
 * Table-driven test that reads each text through three readers of the Meta template configuration.
 * parse_meta_template_config_json reads stored column text. read_meta_template_config reads the
 * value from json::read_command_input in the command-argument form and the set-aside form. Each
 * Case gives the expected configuration or exact error message for each reader. Stored-text errors
 * carry a line and column, while argument-form errors do not. A text that read_command_input
 * rejects must have no argument outcome, and the test stops after the stored check.
 */
#include "application/templates/meta_config_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lumapost::templates {
namespace {

// What one kind of input makes of a text: the configuration, or the exact message.
struct Outcome {
  std::string fault;  // empty: reads as `config`
  MetaTemplateConfig config;
};
// An Outcome with an empty fault means the text must read successfully as `config`.
Outcome reads(MetaTemplateConfig config) { return {"", std::move(config)}; }
// The config is left default here; expect_outcome never looks at it when a fault is expected.
Outcome fails(std::string message) { return {std::move(message), {}}; }

struct Case {
  const char* test_name;
  std::string text;
  Outcome stored;                     // the text as a stored column
  std::optional<Outcome> argument;    // the text as the draft's `metaTemplateConfig`; none when not one JSON value
  std::optional<Outcome> set_aside{}; // the text among the finalize input's members, when it differs

  // Makes gtest print only the case name instead of dumping the whole struct.
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.test_name; }
};

MetaTemplateButtonConfig button(std::string type, std::string text, std::string value) {
  MetaTemplateButtonConfig b;
  b.type = std::move(type);
  b.text = std::move(text);
  b.value = std::move(value);
  return b;
}

MetaTemplateConfig named() {
  MetaTemplateConfig c;
  c.parameter_format = "named";
  return c;
}

MetaTemplateConfig named_with_parameter() {
  MetaTemplateConfig c = named();
  // Equal to what the positional text ["named",[["1","name"]]] reads as, so the positional row can
  // compare against it.
  c.body_parameters = {{"1", "name"}};
  return c;
}

MetaTemplateConfig header_text_only() {
  MetaTemplateConfig c;
  c.header.text = "Hi";
  return c;
}

MetaTemplateConfig header_empty_type() {
  MetaTemplateConfig c;
  c.header.type = "";
  return c;
}

// Shows that values are kept exactly as written. "Positional" and "IMAGE" are not normalised, "
// Tap " is not trimmed, the latitude stays a string, and a parameter given only a key gets an
// empty value.
MetaTemplateConfig words_unjudged() {
  MetaTemplateConfig c;
  c.parameter_format = "Positional";
  c.header.type = "IMAGE";
  c.header.parameter = MetaTemplateParameterMapping{"k", ""};
  c.header.latitude = "3.5";
  c.buttons = {button("anything", " Tap ", "")};
  c.buttons[0].flow_action_data = "{}";
  return c;
}

MetaTemplateConfig one_plain_button() {
  MetaTemplateConfig c;
  c.buttons = {button("url", "Open", "x")};
  return c;
}

MetaTemplateConfig ttl(std::uint32_t minutes) {
  MetaTemplateConfig c;
  // A single default button that differs only in ttl_minutes, so the 0 and u32 limit rows check
  // nothing else.
  c.buttons = {MetaTemplateButtonConfig{}};
  c.buttons[0].ttl_minutes = minutes;
  return c;
}

MetaTemplateConfig footer(std::string text) {
  MetaTemplateConfig c;
  c.footer = std::move(text);
  return c;
}

MetaTemplateConfig positional_header() {
  MetaTemplateConfig c;
  c.header.type = "text";
  c.header.text = "Hello";
  return c;
}

// What "{}", "[]" and unknown-only members read as: absent members take these default values.
const MetaTemplateConfig kDefault = default_campaign_meta_config();

// Each row lists the name, text, stored outcome, argument outcome and an optional set-aside
// outcome. When set-aside is omitted the argument outcome is reused. Over-long positional arrays
// fail differently per reader. In ["named",[],[],"",[],"extra"] the stored reader stops at column
// 22, the sixth element's opening quote, with "trailing characters". The two argument forms report
// the length in their own wording.
const Case kCases[] = {
    {"EmptyObject", "{}", reads(kDefault), reads(kDefault)},
    {"EmptyArray", "[]", reads(kDefault), reads(kDefault)},
    {"WhiteSpaceAround", " \t\r\n{} \n", reads(kDefault), reads(kDefault)},
    {"OnlyParameterFormat", R"({"parameterFormat":"named"})", reads(named()), reads(named())},
    {"HeaderWithoutTypeIsNone", R"({"header":{"text":"Hi"}})", reads(header_text_only()), reads(header_text_only())},
    {"HeaderTypeEmptyStaysEmpty", R"({"header":{"type":""}})", reads(header_empty_type()),
     reads(header_empty_type())},
    {"MemberNamesAreCaseSensitive", R"({"ParameterFormat":"named"})", reads(kDefault), reads(kDefault)},
    {"WordsAndTextsAreNotJudged",
     R"({"parameterFormat":"Positional","header":{"type":"IMAGE","parameter":{"key":"k"},"latitude":"3.5"},)"
     R"("buttons":[{"type":"anything","text":" Tap ","value":"","flowActionData":"{}"}]})",
     reads(words_unjudged()), reads(words_unjudged())},
    {"UnknownMembersSkippedAtEveryLevel",
     R"({"x":{"deep":[1,{"a":null}]},"header":{"y":[]},"bodyParameters":[{"key":"","value":"","z":true}],)"
     R"("buttons":[{"type":"url","text":"Open","value":"x","url":"u","flowId":"f","flowAction":"navigate",)"
     R"("navigateScreen":"S"}],"bodyParameters ":1})",
     reads([] {
       // `{{}}` is the single body parameter with empty key and value. "bodyParameters " with a
       // trailing space is an unknown member and is skipped.
       MetaTemplateConfig c = one_plain_button();
       c.body_parameters = {{}};
       return c;
     }()),
     reads([] {
       MetaTemplateConfig c = one_plain_button();
       c.body_parameters = {{}};
       return c;
     }())},
    {"NullOptionalsReadAsAbsent", R"({"buttons":[{"type":"url","text":"Open","value":"x","urlType":null,)"
                                   R"("ttlMinutes":null}],"header":{"parameter":null}})",
     reads(one_plain_button()), reads(one_plain_button())},
    {"TtlZero", R"({"buttons":[{"ttlMinutes":0}]})", reads(ttl(0)), reads(ttl(0))},
    {"TtlLargestU32", R"({"buttons":[{"ttlMinutes":4294967295}]})", reads(ttl(4294967295U)),
     reads(ttl(4294967295U))},
    {"PositionalAtEveryLevel", R"(["named",[["1","name"]]])", reads(named_with_parameter()),
     reads(named_with_parameter())},
    {"PositionalHeaderInsideObject", R"({"header":["text","Hello"]})", reads(positional_header()),
     reads(positional_header())},
    {"RepeatedMemberStoredFailsArgumentKeepsLast", R"({"footer":"a","footer":"b"})",
     fails("duplicate field `footer` at line 1 column 23"), reads(footer("b"))},
    {"NullConfiguration", "null", fails("invalid type: null, expected struct MetaTemplateConfig at line 1 column 4"),
     fails("invalid type: null, expected struct MetaTemplateConfig")},
    {"NullFooter", R"({"footer":null})", fails("invalid type: null, expected a string at line 1 column 14"),
     fails("invalid type: null, expected a string")},
    {"NullHeader", R"({"header":null})",
     fails("invalid type: null, expected struct MetaTemplateHeaderConfig at line 1 column 14"),
     fails("invalid type: null, expected struct MetaTemplateHeaderConfig")},
    {"NullButtons", R"({"buttons":null})", fails("invalid type: null, expected a sequence at line 1 column 15"),
     fails("invalid type: null, expected a sequence")},
    {"MapForBodyParameters", R"({"bodyParameters":{}})",
     fails("invalid type: map, expected a sequence at line 1 column 18"), fails("invalid type: map, expected a sequence")},
    {"NumberForLatitude", R"({"header":{"latitude":3.5}})",
     fails("invalid type: floating point `3.5`, expected a string at line 1 column 25"),
     fails("invalid type: floating point `3.5`, expected a string")},
    {"StringForParameter", R"({"header":{"parameter":"k"}})",
     fails("invalid type: string \"k\", expected struct MetaTemplateParameterMapping at line 1 column 26"),
     fails("invalid type: string \"k\", expected struct MetaTemplateParameterMapping")},
    {"NumberForButton", R"({"buttons":[7]})",
     fails("invalid type: integer `7`, expected struct MetaTemplateButtonConfig at line 1 column 13"),
     fails("invalid type: integer `7`, expected struct MetaTemplateButtonConfig")},
    {"TtlBeyondU32", R"({"buttons":[{"ttlMinutes":4294967296}]})",
     fails("invalid value: integer `4294967296`, expected u32 at line 1 column 36"),
     fails("invalid value: integer `4294967296`, expected u32")},
    {"TtlNegative", R"({"buttons":[{"ttlMinutes":-1}]})",
     fails("invalid value: integer `-1`, expected u32 at line 1 column 28"),
     fails("invalid value: integer `-1`, expected u32")},
    {"TtlWrittenAsFraction", R"({"buttons":[{"ttlMinutes":10.0}]})",
     fails("invalid type: floating point `10.0`, expected u32 at line 1 column 30"),
     fails("invalid type: floating point `10.0`, expected u32")},
    {"TtlWrittenWithExponent", R"({"buttons":[{"ttlMinutes":1e3}]})",
     fails("invalid type: floating point `1000.0`, expected u32 at line 1 column 29"),
     fails("invalid type: floating point `1000.0`, expected u32")},
    {"TtlAsString", R"({"buttons":[{"ttlMinutes":"10"}]})",
     fails("invalid type: string \"10\", expected u32 at line 1 column 30"),
     fails("invalid type: string \"10\", expected u32")},
    {"UrlTypeNumber", R"({"buttons":[{"urlType":1}]})", fails("invalid type: integer `1`, expected a string at line 1 column 24"),
     fails("invalid type: integer `1`, expected a string")},
    // The argument's members come sorted, so "buttons" is judged before "footer"; the text is
    // read in its own order.
    {"FirstFaultInReadingOrder", R"({"footer":1,"buttons":null})",
     fails("invalid type: integer `1`, expected a string at line 1 column 11"),
     fails("invalid type: null, expected a sequence")},
    {"SixElementConfiguration", R"(["named",[],[],"",[],"extra"])", fails("trailing characters at line 1 column 22"),
     fails("invalid length 6, expected fewer elements in array"),
     fails("invalid length 6, expected 5 elements in sequence")},
    {"ThreeElementMapping", R"({"bodyParameters":[["k","v","w"]]})", fails("trailing characters at line 1 column 29"),
     fails("invalid length 3, expected fewer elements in array"),
     fails("invalid length 3, expected 2 elements in sequence")},
    {"EightElementHeader", R"({"header":["","",null,"","","","",""]})", fails("trailing characters at line 1 column 35"),
     fails("invalid length 8, expected fewer elements in array"),
     fails("invalid length 8, expected 7 elements in sequence")},
    {"CommaBeforeClosingBracket", R"(["named",[],[],"",[],])", fails("trailing comma at line 1 column 22"),
     std::nullopt},
    {"TextAfterTheConfiguration", "{} x", fails("trailing characters at line 1 column 4"), std::nullopt},
    {"EmptyText", "", fails("EOF while parsing a value at line 1 column 0"), std::nullopt},
    {"UnclosedObject", R"({"footer":"a")", fails("EOF while parsing an object at line 1 column 13"), std::nullopt},
    {"MissingComma", R"({"footer":"a" "header":{}})", fails("expected `,` or `}` at line 1 column 15"),
     std::nullopt},
    {"KeyNotAString", "{footer:1}", fails("key must be a string at line 1 column 2"), std::nullopt},
    {"FaultOnASecondLine", "{\n  \"footer\": false\n}",
     fails("invalid type: boolean `false`, expected a string at line 2 column 17"),
     fails("invalid type: boolean `false`, expected a string")},
};

class MetaConfigReading : public ::testing::TestWithParam<Case> {};

// The ASSERTs return from this helper only, so a wrong outcome for one kind still lets the caller
// check the remaining kinds. The trace names which kind failed.
void expect_outcome(const MetaConfigRead& read, const Outcome& want, std::string_view kind) {
  SCOPED_TRACE(kind);
  if (want.fault.empty()) {
    // On an unexpected failure the message is streamed so the fault text shows in the report.
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, want.config);
  } else {
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), want.fault);
  }
}

TEST_P(MetaConfigReading, ReadsTheSameConfigurationsFromEveryKindOfInput) {
  const Case& c = GetParam();
  SCOPED_TRACE(c.text);
  expect_outcome(parse_meta_template_config_json(c.text), c.stored, "stored text");
  auto value = json::read_command_input(c.text);
  // A text that is not one JSON value, such as a trailing comma, trailing text or empty input,
  // must be refused by read_command_input exactly when the row has no argument outcome.
  ASSERT_EQ(value.has_value(), c.argument.has_value());
  if (!value) return;
  expect_outcome(read_meta_template_config(*value, ArgumentForm::kCommandArgument), *c.argument, "argument");
  // Set-aside members fall back to the argument outcome unless the row gives its own.
  expect_outcome(read_meta_template_config(*value, ArgumentForm::kSetAside), c.set_aside.value_or(*c.argument),
                 "set-aside members");
}

// The generated test names come from test_name, so each must be unique and a valid gtest name.
INSTANTIATE_TEST_SUITE_P(Table, MetaConfigReading, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.test_name); });

}  // namespace
}  // namespace lumapost::templates
