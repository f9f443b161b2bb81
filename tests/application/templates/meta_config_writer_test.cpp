// The written configuration: every member in fixed order, a header's absent parameter as null,
// a button's absent options left out; stored text read back writes the same text.
#include "application/templates/meta_config_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "application/templates/meta_config_reader.h"

namespace lumapost::templates {
namespace {

// The text default_campaign_meta_config writes. It is also what "{}" reads and writes back as,
// because absent members take the default values.
constexpr char kDefaultText[] =
    R"({"parameterFormat":"numbered","bodyParameters":[],"header":{"type":"none","text":"","parameter":null,)"
    R"("latitude":"","longitude":"","locationName":"","locationAddress":""},"footer":"","buttons":[]})";

// Reads stored text and writes it again. A read fault becomes a "fault: " string so a mismatch
// shows the message instead of aborting the test.
std::string rewritten(const std::string& stored) {
  auto config = parse_meta_template_config_json(stored);
  if (!config) return "fault: " + config.error();
  return meta_template_config_json(*config);
}

TEST(MetaConfigWriter, DefaultWritesTheFullDefaultText) {
  EXPECT_EQ(meta_template_config_json(default_campaign_meta_config()), kDefaultText);
  // An empty object fills every member with its default, so it writes the same full text.
  EXPECT_EQ(rewritten("{}"), kDefaultText);
  EXPECT_EQ(rewritten(kDefaultText), kDefaultText);
}

TEST(MetaConfigWriter, WritesWhatWasReadInFixedOrder) {
  // The cases show unknown members such as flowId being dropped and members put back in order.
  // flowActionData is always written, even when empty. A positional body parameter is written as
  // an object, and "Named" keeps its capital.
  const struct {
    const char* name;
    const char* stored;
    const char* text;
  } cases[] = {
      {"UrlButtonWithoutOptions", R"({"buttons":[{"value":"https://x","type":"url","text":"Go","flowId":"f"}]})",
       R"({"parameterFormat":"numbered","bodyParameters":[],"header":{"type":"none","text":"","parameter":null,)"
       R"("latitude":"","longitude":"","locationName":"","locationAddress":""},"footer":"","buttons":[)"
       R"({"type":"url","text":"Go","value":"https://x","flowActionData":""}]})"},
      {"ButtonOptionsAndNullsAbsent",
       R"({"buttons":[{"type":"voice_call","ttlMinutes":0,"urlType":null},{"type":"url","urlType":"static","ttlMinutes":null}]})",
       R"({"parameterFormat":"numbered","bodyParameters":[],"header":{"type":"none","text":"","parameter":null,)"
       R"("latitude":"","longitude":"","locationName":"","locationAddress":""},"footer":"","buttons":[)"
       R"({"type":"voice_call","text":"","value":"","ttlMinutes":0,"flowActionData":""},)"
       R"({"type":"url","text":"","value":"","urlType":"static","flowActionData":""}]})"},
      {"TextHeaderWithParameter",
       R"({"parameterFormat":"Named","bodyParameters":[["1","{{first_name}}"]],"header":{"type":"text","text":"Hi {{1}}","parameter":{"key":"1","value":"\"q\""}},"footer":"f"})",
       R"({"parameterFormat":"Named","bodyParameters":[{"key":"1","value":"{{first_name}}"}],)"
       R"("header":{"type":"text","text":"Hi {{1}}","parameter":{"key":"1","value":"\"q\""},)"
       R"("latitude":"","longitude":"","locationName":"","locationAddress":""},"footer":"f","buttons":[]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = rewritten(c.stored);
    EXPECT_EQ(text, c.text);
    // Writing what was just written is stable, so a second round trip changes nothing.
    EXPECT_EQ(rewritten(text), text);
  }
}

}  // namespace
}  // namespace lumapost::templates
