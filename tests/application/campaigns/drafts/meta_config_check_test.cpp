// A Meta template campaign's configuration against its body and attachment: one row per
// message and boundary, in the order the check reaches them.
#include "application/campaigns/drafts/meta_config_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "application/campaigns/drafts/draft_cases.h"
#include "support/text_builders.h"

namespace lumapost::campaigns {
namespace {

using templates::MetaTemplateButtonConfig;
using templates::MetaTemplateParameterMapping;
using ::lumapost::testing::DraftCase;
using ::lumapost::testing::repeat;

// The baseline that passes the check. Every table row edits a copy of it, so each row's message
// comes from its one change.
CampaignDraftInput valid_draft() {
  CampaignDraftInput d;
  d.message_body = "Hi {{first_name}}";
  return d;
}

// Builds a button from type, label and value, with the remaining members empty or absent. Rows
// then set url_type, ttl_minutes or flow_action_data on the copy where needed.
MetaTemplateButtonConfig button(std::string type, std::string text, std::string value) {
  return {std::move(type), std::move(text), std::move(value), std::nullopt, std::nullopt, ""};
}

// Returns "" when the check passes and the error's detail text otherwise.
std::string outcome(const CampaignDraftInput& draft) {
  auto status = validate_campaign_meta_config(draft);
  return status ? "" : status.error().detail();
}

constexpr const char* kSyntax = "Meta variables must use {{name}} or {{1}} syntax";
constexpr const char* kMatch = "Meta body variables and parameter mappings must match exactly";
constexpr const char* kNames = "Meta parameter names must match the selected Name or Number format";
constexpr const char* kFooter = "Meta template footers must be static text up to 60 characters";
constexpr const char* kTextHeader = "Meta template text headers require up to 60 characters";
constexpr const char* kHeaderMapping = "the Meta text header mapping must match its single optional variable";
constexpr const char* kCombination = "the Meta template button combination is invalid";
constexpr const char* kButton = "the Meta template button configuration is invalid";

// Selects the numbered format and sets the body and its mappings together, keeping the mappings in
// the order given.
void numbered(CampaignDraftInput& d, std::string body, std::vector<MetaTemplateParameterMapping> mappings) {
  d.meta_template_config.parameter_format = "numbered";
  d.message_body = std::move(body);
  d.meta_template_config.body_parameters = std::move(mappings);
}

// Makes the header a text header with the given text and optional mapping.
void text_header(CampaignDraftInput& d, std::string text, std::optional<MetaTemplateParameterMapping> parameter) {
  d.meta_template_config.header.type = "text";
  d.meta_template_config.header.text = std::move(text);
  d.meta_template_config.header.parameter = std::move(parameter);
}

void buttons(CampaignDraftInput& d, std::vector<MetaTemplateButtonConfig> list) {
  d.meta_template_config.buttons = std::move(list);
}

TEST(ValidateCampaignMetaConfig, EachMessageInOrderAndEachBoundary) {
  const auto qr = button("quick_reply", "Yes", "yes");
  const auto url = button("url", "Open", "https://example.com/a");
  // The format is checked before the body, so a bad format hides a bad body. Variable names are
  // limited in length, and 81 "a" is refused. Body placeholders and mappings are each capped at
  // 50. In numbered format, keys are trimmed but must match the body in order and spelling, so
  // "01" differs from "1". In named format each occurrence needs its own mapping and keys must be
  // lowercase. Value, footer and label limits count characters rather than bytes: 1024 "é" passes.
  const DraftCase cases[] = {
      {"Valid", [](auto&) {}, ""},
      {"FormatCase", [](auto& d) { d.meta_template_config.parameter_format = "Named"; },
       "the Meta template variable format must be Name or Number"},
      {"FormatBeforeBody", [](auto& d) { d.meta_template_config.parameter_format = "x"; d.message_body = "{{"; },
       "the Meta template variable format must be Name or Number"},
      {"UnclosedBody", [](auto& d) { d.message_body = "Hi {{name"; }, kSyntax},
      {"EmptyVariable", [](auto& d) { d.message_body = "{{   }}"; }, kSyntax},
      {"StrayClose", [](auto& d) { d.message_body = "Hi }}"; }, kSyntax},
      {"VariableOf81Bytes", [](auto& d) { d.message_body = "{{" + repeat("a", 81) + "}}"; }, kSyntax},
      {"CloseBeforeLaterOpenIsText", [](auto& d) { numbered(d, "}} {{1}}", {{"1", "{{x}}"}}); }, ""},
      {"FiftyOnePlaceholders", [](auto& d) { d.message_body = repeat("{{a}}", 51); },
       "a Meta template campaign can use at most 50 body parameters"},
      {"FiftyOneMappings",
       [](auto& d) { d.message_body = ""; d.meta_template_config.body_parameters.resize(51); },
       "a Meta template campaign can use at most 50 body parameters"},
      {"NumberedInOrder", [](auto& d) { numbered(d, "Hi {{1}}, code {{2}}", {{"1", "a"}, {"2", "b"}}); }, ""},
      {"NumberedKeysSwapped", [](auto& d) { numbered(d, "Hi {{1}}, code {{2}}", {{"2", "a"}, {"1", "b"}}); }, kMatch},
      {"NumberedBodySwapped", [](auto& d) { numbered(d, "{{2}} {{1}}", {{"1", "a"}, {"2", "b"}}); }, kMatch},
      {"NumberedKeyTrimmed", [](auto& d) { numbered(d, "{{1}}", {{" 1 ", "a"}}); }, ""},
      {"NumberedKeyLeadingZero", [](auto& d) { numbered(d, "{{1}}", {{"01", "a"}}); }, kMatch},
      {"NamedTwiceNeedsTwo",
       [](auto& d) {
         d.meta_template_config.parameter_format = "named";
         d.message_body = "{{ first_name }} and {{first_name}}";
         d.meta_template_config.body_parameters = {{"first_name", "a"}};
       },
       kMatch},
      {"NamedTwiceWithTwo",
       [](auto& d) {
         d.meta_template_config.parameter_format = "named";
         d.message_body = "{{ first_name }} and {{first_name}}";
         d.meta_template_config.body_parameters = {{"first_name", "a"}, {"first_name", "b"}};
       },
       ""},
      {"NamedUpperCaseKey",
       [](auto& d) {
         d.meta_template_config.parameter_format = "named";
         d.message_body = "{{First}}";
         d.meta_template_config.body_parameters = {{"First", "a"}};
       },
       kNames},
      {"BlankValue", [](auto& d) { numbered(d, "{{1}}", {{"1", " "}}); },
       "Meta parameter values must contain 1 to 1,024 characters"},
      {"ValueOf1025", [](auto& d) { numbered(d, "{{1}}", {{"1", repeat("é", 1025)}}); },
       "Meta parameter values must contain 1 to 1,024 characters"},
      {"ValueOf1024", [](auto& d) { numbered(d, "{{1}}", {{"1", repeat("é", 1024)}}); }, ""},
      {"NumberWithoutMappingsIsNoField", [](auto& d) { d.message_body = "{{1}}"; },
       "campaign variables must use {{field_name}} syntax"},
      {"FooterOf60", [](auto& d) { d.meta_template_config.footer = repeat("é", 60); }, ""},
      {"FooterOf61", [](auto& d) { d.meta_template_config.footer = repeat("é", 61); }, kFooter},
      {"FooterPlaceholder", [](auto& d) { d.meta_template_config.footer = "{{x"; }, kFooter},
      {"FooterCloseOnly", [](auto& d) { d.meta_template_config.footer = "a }}"; }, ""},
      {"NoHeaderWithAttachment", [](auto& d) { d.attachment_id = ""; },
       "select a media header before choosing a template attachment"},
      {"BlankTextHeader", [](auto& d) { text_header(d, "  ", std::nullopt); }, kTextHeader},
      {"TextHeaderOf61", [](auto& d) { text_header(d, repeat("a", 61), std::nullopt); }, kTextHeader},
      {"TextHeaderWithAttachment", [](auto& d) { text_header(d, "Hi", std::nullopt); d.attachment_id = "f"; },
       "text headers cannot include a media attachment"},
      {"TextHeaderBadSyntax", [](auto& d) { text_header(d, "Hi {{1", std::nullopt); }, kSyntax},
      {"TextHeaderVariableWithoutParameter", [](auto& d) { text_header(d, "Hi {{1}}", std::nullopt); }, kHeaderMapping},
      {"TextHeaderParameterWithoutVariable",
       [](auto& d) { text_header(d, "Hi", MetaTemplateParameterMapping{"1", "x"}); }, kHeaderMapping},
      {"TextHeaderTwoVariables",
       [](auto& d) { text_header(d, "{{1}} {{2}}", MetaTemplateParameterMapping{"1", "x"}); }, kHeaderMapping},
      {"TextHeaderMapped",
       [](auto& d) {
         d.meta_template_config.parameter_format = "numbered";
         text_header(d, "Hi {{1}}", MetaTemplateParameterMapping{"1", "{{first_name}}"});
       },
       ""},
      {"TextHeaderNamedFormatNumberKey",
       [](auto& d) {
         d.meta_template_config.parameter_format = "named";
         text_header(d, "Hi {{1}}", MetaTemplateParameterMapping{"1", "v"});
       },
       kNames},
      {"TextHeaderKeyNotTrimmedForMatch",
       [](auto& d) {
         d.meta_template_config.parameter_format = "numbered";
         text_header(d, "Hi {{1}}", MetaTemplateParameterMapping{" 1", "v"});
       },
       "the Meta text header variable and mapping must match"},
      {"MediaHeaderWithoutAttachment", [](auto& d) { d.meta_template_config.header.type = "video"; },
       "the selected Meta media header requires a reusable attachment"},
      {"MediaHeaderWithAttachment", [](auto& d) { d.meta_template_config.header.type = "image"; d.attachment_id = "f"; },
       ""},
      {"LocationWithAttachment",
       [](auto& d) {
         auto& h = d.meta_template_config.header;
         h.type = "location", h.latitude = "1", h.longitude = "2", h.location_name = "n", h.location_address = "a";
         d.attachment_id = "f";
       },
       "Meta location headers require coordinates, name, and address"},
      {"LocationComplete",
       [](auto& d) {
         auto& h = d.meta_template_config.header;
         h.type = "location", h.latitude = "{{lat}}", h.longitude = "2", h.location_name = "n", h.location_address = "a";
       },
       ""},
      {"LocationBlankAddress",
       [](auto& d) {
         auto& h = d.meta_template_config.header;
         h.type = "location", h.latitude = "1", h.longitude = "2", h.location_name = "n", h.location_address = " ";
       },
       "Meta location headers require coordinates, name, and address"},
      {"HeaderTypeCase", [](auto& d) { d.meta_template_config.header.type = "IMAGE"; },
       "the Meta template header type is invalid"},
      {"TenQuickReplies", [qr](auto& d) { buttons(d, std::vector(10, qr)); }, ""},
      {"ElevenButtons", [qr](auto& d) { buttons(d, std::vector(11, qr)); }, "Meta templates can configure at most 10 buttons"},
      {"QuickRepliesAtEnd", [qr, url](auto& d) { buttons(d, {url, qr, qr}); }, ""},
      {"QuickRepliesSplit", [qr, url](auto& d) { buttons(d, {qr, url, qr}); }, kCombination},
      {"QuickRepliesInMiddle", [qr, url](auto& d) { buttons(d, {url, qr, url}); }, kCombination},
      {"ThreeUrls", [url](auto& d) { buttons(d, {url, url, url}); }, kCombination},
      {"TwoCopyCodes", [](auto& d) { buttons(d, {button("copy_code", "C", "A"), button("copy_code", "C", "B")}); },
       kCombination},
      {"DynamicUrl", [](auto& d) { buttons(d, {button("url", "Open", "summer-sale")}); }, ""},
      {"DynamicUrlWithScheme", [](auto& d) { buttons(d, {button("url", "Open", "https://{{x}}")}); }, kButton},
      {"UrlTypeCase",
       [url](auto& d) {
         auto b = url;
         b.url_type = "Static";
         buttons(d, {b});
       },
       kButton},
      {"StaticTypeNotALink",
       [](auto& d) {
         auto b = button("url", "Open", "sale");
         b.url_type = "static";
         buttons(d, {b});
       },
       kButton},
      {"LabelOf25", [](auto& d) { buttons(d, {button("quick_reply", repeat("é", 25), "x")}); }, ""},
      {"LabelOf26", [](auto& d) { buttons(d, {button("quick_reply", repeat("é", 26), "x")}); }, kButton},
      {"BlankLabel", [](auto& d) { buttons(d, {button("quick_reply", " ", "x")}); }, kButton},
      {"VoiceCallLabelOf21", [](auto& d) { buttons(d, {button("voice_call", repeat("a", 21), "")}); }, kButton},
      {"VoiceCallEmpty", [](auto& d) { buttons(d, {button("voice_call", repeat("a", 20), "")}); }, ""},
      {"CopyCodeOf20", [](auto& d) { buttons(d, {button("copy_code", "Copy", repeat("é", 20))}); }, ""},
      {"CopyCodeOf21", [](auto& d) { buttons(d, {button("copy_code", "Copy", repeat("é", 21))}); }, kButton},
      {"QuickReplyBlankValue", [](auto& d) { buttons(d, {button("quick_reply", "Q", " ")}); }, kButton},
      {"PhoneNumber", [](auto& d) { buttons(d, {button("phone_number", "Call", "+60123")}); }, ""},
      {"UnknownType", [](auto& d) { buttons(d, {button("Quick_Reply", "Q", "x")}); }, kButton},
      {"FlowArrayData",
       [](auto& d) {
         auto b = button("flow", "Go", "token");
         b.flow_action_data = "[]";
         buttons(d, {b});
       },
       kButton},
      {"FlowObjectData",
       [](auto& d) {
         auto b = button("flow", "Go", "token");
         b.flow_action_data = R"( {"name":"{{first_name}}"} )";
         buttons(d, {b});
       },
       ""},
  };
  ::lumapost::testing::expect_draft_messages(cases, valid_draft(), validate_campaign_meta_config);
}

TEST(ValidateCampaignMetaConfig, VoiceCallTtlBoundaries) {
  // The accepted TTL range runs from 1 to 43,200 minutes inclusive. 0 and 43,201 are refused.
  for (auto [ttl, passes] : {std::pair{0u, false}, {1u, true}, {43'200u, true}, {43'201u, false}}) {
    SCOPED_TRACE(ttl);
    CampaignDraftInput draft = valid_draft();
    auto b = button("voice_call", "Call", "");
    b.ttl_minutes = ttl;
    buttons(draft, {b});
    EXPECT_EQ(outcome(draft).empty(), passes);
  }
}

TEST(MetaButtonRules, NeedsValueAndUrlType) {
  // A voice call with a blank value needs a value only once a TTL is set. A url button needs one
  // only when its value is not an http link, as with a dynamic suffix. A copy code always needs
  // one and a phone number does not.
  auto voice = button("voice_call", "Call", " ");
  EXPECT_FALSE(meta_button_needs_value(voice));
  voice.ttl_minutes = 5;
  EXPECT_TRUE(meta_button_needs_value(voice));
  EXPECT_TRUE(meta_button_needs_value(button("voice_call", "Call", "p")));
  EXPECT_FALSE(meta_button_needs_value(button("url", "Open", "https://example.com")));
  EXPECT_TRUE(meta_button_needs_value(button("url", "Open", "sale")));
  EXPECT_FALSE(meta_button_needs_value(button("phone_number", "Call", "+1")));
  EXPECT_TRUE(meta_button_needs_value(button("copy_code", "C", "")));
  // An unrecognised url_type gives no url type at all, and such a button is then treated as
  // needing no value.
  auto untyped = button("url", "Open", "https://example.com");
  untyped.url_type = "other";
  EXPECT_EQ(meta_button_url_type(untyped), std::nullopt);
  EXPECT_FALSE(meta_button_needs_value(untyped));

  // The prefix check skips leading whitespace and ignores case. Blank flow data counts as valid,
  // while unparsable JSON does not.
  EXPECT_TRUE(has_http_url_prefix("  HTTPS://x"));
  EXPECT_FALSE(has_http_url_prefix("ftp://x"));
  EXPECT_TRUE(is_valid_flow_action_data("  "));
  EXPECT_FALSE(is_valid_flow_action_data("{"));
  // Returns the indexes of the quick-reply buttons, here 1 for the second button.
  EXPECT_EQ(quick_reply_button_positions(std::vector{button("url", "", ""), button("quick_reply", "", "")}),
            std::vector<std::size_t>{1});
}

TEST(ExtractVariables, MetaKeepsCaseAndCampaignLowerCases) {
  // Meta extraction trims names, keeps their case, and ends a name at the first "}}", so
  // "{{a{{b}}" yields "a{{b". Campaign extraction lowercases names and accepts dots, digits and
  // inner underscores. It refuses a leading underscore and any inner space.
  EXPECT_EQ(extract_meta_template_variables("{{ First }} {{a{{b}}").value(), (std::vector<std::string>{"First", "a{{b"}));
  EXPECT_EQ(extract_campaign_variables("{{ First.Name }} {{x_1}}").value(),
            (std::vector<std::string>{"first.name", "x_1"}));
  EXPECT_FALSE(extract_campaign_variables("{{_x}}"));
  EXPECT_FALSE(extract_campaign_variables("{{first name}}"));
}

}  // namespace
}  // namespace lumapost::campaigns
