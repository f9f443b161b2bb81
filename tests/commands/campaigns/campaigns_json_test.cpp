// The campaign inputs read `metaTemplateConfig` into its typed form; the draft and the finalize
// input differ only in the words for an over-long positional configuration.
#include "commands/campaigns/campaigns_json.h"

#include <gtest/gtest.h>

#include <string>

#include "commands/argument.h"

namespace lumapost {
namespace {

constexpr const char* kDraftMembers =
    R"("accountId":"a","name":"n","messageBody":"m","unknownConsentPolicy":"exclude",)"
    R"("missingValueBehavior":"empty","variantMode":"single","source":{"sourceType":"all"})";

// `config` is the text of the `metaTemplateConfig` member, or empty for none.
std::string body(const std::string& config, bool finalize) {
  std::string input = std::string("{") + kDraftMembers;
  if (!config.empty()) input += R"(,"metaTemplateConfig":)" + config;
  if (finalize) input += R"(,"safetyAcknowledged":true)";
  return R"({"input":)" + input + "}}";
}

template <typename A>
std::expected<A, std::string> decode(const std::string& text, const char* command) {
  auto value = json::read_command_input(text);
  EXPECT_TRUE(value) << text;
  ArgumentBody arg{value ? &*value : nullptr, false, text};
  auto decoded = decode_command_argument<A>(command, "input", arg);
  if (!decoded) {
    // Only the reason after "invalid args `input` for command `x`: ".
    const std::string& fault = decoded.error();
    return std::unexpected(fault.substr(fault.find("`: ") + 3));
  }
  return decoded;
}

std::expected<templates::MetaTemplateConfig, std::string> draft_config(const std::string& config) {
  auto draft = decode<CampaignDraftInput>(body(config, false), "save_campaign_draft");
  if (!draft) return std::unexpected(draft.error());
  return draft->meta_template_config;
}

std::expected<templates::MetaTemplateConfig, std::string> finalize_config(const std::string& config) {
  auto input = decode<FinalizeCampaignInput>(body(config, true), "finalize_campaign");
  if (!input) return std::unexpected(input.error());
  return input->draft.meta_template_config;
}

struct Case {
  const char* test_name;
  std::string config;
  const char* draft_fault;     // "" when it reads
  const char* finalize_fault;  // "" when it reads

  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.test_name; }
};

const Case kCases[] = {
    {"Absent", "", "", ""},
    {"EmptyArray", "[]", "", ""},
    {"UnknownMembersSkipped", R"({"buttons":[{"type":"url","flowId":"f","navigateScreen":"S"}],"x":1})", "", ""},
    {"Null", "null", "invalid type: null, expected struct MetaTemplateConfig",
     "invalid type: null, expected struct MetaTemplateConfig"},
    {"NullFooter", R"({"footer":null})", "invalid type: null, expected a string",
     "invalid type: null, expected a string"},
    {"TtlBeyondU32", R"({"buttons":[{"ttlMinutes":4294967296}]})",
     "invalid value: integer `4294967296`, expected u32", "invalid value: integer `4294967296`, expected u32"},
    {"SixElements", R"(["named",[],[],"",[],"extra"])", "invalid length 6, expected fewer elements in array",
     "invalid length 6, expected 5 elements in sequence"},
    {"ThreeElementMapping", R"({"bodyParameters":[["k","v","w"]]})",
     "invalid length 3, expected fewer elements in array", "invalid length 3, expected 2 elements in sequence"},
};

class CampaignMetaConfigArgument : public ::testing::TestWithParam<Case> {};

TEST_P(CampaignMetaConfigArgument, ReadsOrGivesTheReadersMessage) {
  const Case& c = GetParam();
  auto draft = draft_config(c.config);
  auto finalize = finalize_config(c.config);
  EXPECT_EQ(draft ? "" : draft.error(), c.draft_fault);
  EXPECT_EQ(finalize ? "" : finalize.error(), c.finalize_fault);
}

INSTANTIATE_TEST_SUITE_P(Table, CampaignMetaConfigArgument, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.test_name); });

TEST(CampaignMetaConfigArgumentValues, AbsentIsTheCampaignDefaultAndGivenMembersAreKept) {
  auto absent = draft_config("");
  ASSERT_TRUE(absent) << absent.error();
  EXPECT_EQ(*absent, templates::default_campaign_meta_config());
  EXPECT_EQ(absent->parameter_format, "numbered");

  // A member repeated in the call keeps its last value; the rest keep their defaults.
  auto given = finalize_config(R"({"parameterFormat":"named","footer":"a","footer":"b"})");
  ASSERT_TRUE(given) << given.error();
  templates::MetaTemplateConfig expected;
  expected.parameter_format = "named";
  expected.footer = "b";
  EXPECT_EQ(*given, expected);
}

}  // namespace
}  // namespace lumapost
