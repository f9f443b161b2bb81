// The campaign inputs read `metaTemplateConfig` into its typed form; the draft and the finalize
// input differ only in the words for an over-long positional configuration.
#include "commands/campaigns/campaigns_json.h"

#include <gtest/gtest.h>

#include <string>

#include "commands/argument.h"

namespace lumapost {
namespace {

// Decodes the save_campaign_draft, finalize_campaign, control_campaign and delete_campaign
// arguments with decode_command_argument and checks either the value read or the decoder's
// message. body and decode wrap a member list in the call text, parse it, decode the input
// argument and cut the message down to its reason; draft_config and finalize_config then pick out
// metaTemplateConfig. The tables cover absent, null and wrongly typed members, numeric range, and
// the positional array forms with their length limits. kDraftMembers is an open object body of
// required members, so callers append more and close it.
constexpr const char* kDraftMembers =
    R"("accountId":"a","name":"n","messageBody":"m","unknownConsentPolicy":"exclude",)"
    R"("missingValueBehavior":"empty","variantMode":"single","source":{"sourceType":"all"})";

// `config` is the text of the `metaTemplateConfig` member, or empty for none.
std::string body(const std::string& config, bool finalize) {
  std::string input = std::string("{") + kDraftMembers;
  if (!config.empty()) input += R"(,"metaTemplateConfig":)" + config;
  // Finalize requires safetyAcknowledged, so it is added to let the finalize read reach
  // metaTemplateConfig.
  if (finalize) input += R"(,"safetyAcknowledged":true)";
  // The two closing braces end the input object and then the outer call object.
  return R"({"input":)" + input + "}}";
}

template <typename A>
std::expected<A, std::string> decode(const std::string& text, const char* command) {
  // A parse failure is recorded as a test failure, but decoding still runs, with a null body.
  auto value = json::read_command_input(text);
  EXPECT_TRUE(value) << text;
  ArgumentBody arg{value ? &*value : nullptr, false, text};
  // The decoder reads the member named input and puts the command and argument names in front of
  // any fault.
  auto decoded = decode_command_argument<A>(command, "input", arg);
  if (!decoded) {
    // Only the reason after "invalid args `input` for command `x`: ".
    const std::string& fault = decoded.error();
    return std::unexpected(fault.substr(fault.find("`: ") + 3));
  }
  return decoded;
}

std::expected<templates::MetaTemplateConfig, std::string> draft_config(const std::string& config) {
  auto draft = decode<campaigns::CampaignDraftInput>(body(config, false), "save_campaign_draft");
  if (!draft) return std::unexpected(draft.error());
  return draft->meta_template_config;
}

std::expected<templates::MetaTemplateConfig, std::string> finalize_config(const std::string& config) {
  auto input = decode<campaigns::FinalizeCampaignInput>(body(config, true), "finalize_campaign");
  if (!input) return std::unexpected(input.error());
  return input->draft.meta_template_config;
}

// Each row gives the message for both inputs because the draft and finalize readers word some
// faults differently.
struct Case {
  const char* test_name;
  std::string config;
  const char* draft_fault;     // "" when it reads
  const char* finalize_fault;  // "" when it reads

  // PrintTo lets gtest show the row's name instead of dumping its bytes.
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.test_name; }
};

// 4294967296 is 2 to the 32nd, one past the largest u32. The positional configuration has five
// elements and a mapping pair has two. The draft reader answers over-long arrays by asking for
// fewer elements, and the finalize reader by giving the exact count.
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
  // An absent metaTemplateConfig takes the campaign default, whose parameter format is numbered.
  EXPECT_EQ(*absent, templates::default_campaign_meta_config());
  EXPECT_EQ(absent->parameter_format, "numbered");

  // A member repeated in the call keeps its last value; the rest keep their defaults.
  auto given = finalize_config(R"({"parameterFormat":"named","footer":"a","footer":"b"})");
  ASSERT_TRUE(given) << given.error();
  // expected starts from a default-constructed config, not the campaign default, so a given config
  // fills its other members from the plain defaults.
  templates::MetaTemplateConfig expected;
  expected.parameter_format = "named";
  expected.footer = "b";
  EXPECT_EQ(*given, expected);
}

// The fourteen leading positional values of a draft; the fifteenth is the recurrence.
constexpr const char* kDraftArray14 =
    R"(["c1","a","n","m","meta_template","tpl","en_US",{},"exclude","empty",null,"single",[],["all_contacts",null]])";

struct DraftCase {
  const char* name;
  std::string input;  // the `input` value
  const char* fault;  // "" when it reads
};

TEST(CampaignDraftArgument, NullRulesDefaultsAndArrayLengths) {
  const std::string members = std::string("{") + kDraftMembers;
  // A null in a member that may be absent is refused rather than treated as absent, except
  // metaTemplateName, and attachmentId accepts an empty text. A wrongly cased AccountId is skipped
  // as an unknown key, so only the missing name is reported. Positional drafts take fourteen or
  // fifteen elements, and insert at size minus one puts the extra elements before the closing
  // bracket.
  const DraftCase cases[] = {
      {"NullDeliveryMode", members + R"(,"deliveryMode":null})", "invalid type: null, expected a string"},
      {"NullVariants", members + R"(,"variants":null})", "invalid type: null, expected a sequence"},
      {"NullRecurrence", members + R"(,"recurrence":null})",
       "invalid type: null, expected struct CampaignRecurrenceInput"},
      {"NullSource", R"({"accountId":"a","name":"n","messageBody":"m","unknownConsentPolicy":"e",)"
                     R"("missingValueBehavior":"e","variantMode":"s","source":null})",
       "invalid type: null, expected struct CampaignSourceInput"},
      {"NullTemplateName", members + R"(,"metaTemplateName":null,"attachmentId":""})", ""},
      {"BadVariant", members + R"(,"variants":[{"id":"a","name":"A","body":"b"}]})", "missing field `allocation`"},
      {"NameAndSourceMissing", R"({"accountId":"a","messageBody":"m","unknownConsentPolicy":"e",)"
                               R"("missingValueBehavior":"e","variantMode":"s","AccountId":"x"})",
       "missing field `name`"},
      {"FourteenElements", kDraftArray14, ""},
      {"FifteenElements", std::string(kDraftArray14).insert(std::string(kDraftArray14).size() - 1, ",[true]"), ""},
      {"SixteenElements", std::string(kDraftArray14).insert(std::string(kDraftArray14).size() - 1, ",{},1"),
       "invalid length 16, expected fewer elements in array"},
      {"FourElements", R"(["c1","a","n","m"])", "invalid length 4, expected struct CampaignDraftInput with 15 elements"},
  };
  for (const DraftCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = decode<campaigns::CampaignDraftInput>(R"({"input":)" + c.input + "}", "save_campaign_draft");
    EXPECT_EQ(read ? "" : read.error(), c.fault);
  }
}

TEST(CampaignDraftArgument, MissingKeysTakeTheirDefaultsAndArrayReadsAsTheObject) {
  auto object = decode<campaigns::CampaignDraftInput>(body("", false), "save_campaign_draft");
  ASSERT_TRUE(object) << object.error();
  // Without id the draft is new, and an absent deliveryMode defaults to meta_template, while an
  // explicit null was refused above.
  EXPECT_FALSE(object->id);
  EXPECT_EQ(object->delivery_mode, "meta_template");
  EXPECT_TRUE(object->variants.empty());
  EXPECT_EQ(object->recurrence, campaigns::default_campaign_recurrence());
  EXPECT_EQ(object->source.source_type, "all");

  // The fourteen positions follow the object's member order: id, accountId, name, messageBody,
  // deliveryMode, template name and language, config, consent and missing-value policies,
  // attachmentId, variantMode, variants and source, with source itself in array form.
  auto array = decode<campaigns::CampaignDraftInput>(std::string(R"({"input":)") + kDraftArray14 + "}", "save_campaign_draft");
  ASSERT_TRUE(array) << array.error();
  EXPECT_EQ(array->id, "c1");
  EXPECT_EQ(array->meta_template_language, "en_US");
  EXPECT_FALSE(array->attachment_id);
  EXPECT_EQ(array->source.source_type, "all_contacts");
  // With no fifteenth element the recurrence takes the same default as an absent member.
  EXPECT_EQ(array->recurrence, campaigns::default_campaign_recurrence());
}

TEST(FinalizeCampaignArgument, ReadsItsOwnMembersBeforeTheDraft) {
  const std::string draft = std::string("{") + kDraftMembers;
  // Finalize has no positional form, and its own members are read first: a missing
  // safetyAcknowledged is reported ahead of the missing accountId, and a numeric one ahead of the
  // numeric accountId. scheduledAt must be an integer but may be negative or null, and the draft's
  // null rules still apply.
  const DraftCase cases[] = {
      {"Array", "[]", "invalid type: sequence, expected struct FinalizeCampaignInput"},
      {"NoAcknowledgementNoAccount", R"({"name":"n","source":{"sourceType":"x"}})",
       "missing field `safetyAcknowledged`"},
      {"AcknowledgementNumber", R"({"accountId":5,"safetyAcknowledged":1})",
       "invalid type: integer `1`, expected a boolean"},
      {"FractionSchedule", draft + R"(,"safetyAcknowledged":true,"scheduledAt":1.5e12})",
       "invalid type: floating point `1.5e12`, expected i64"},
      {"NegativeSchedule", draft + R"(,"safetyAcknowledged":false,"scheduledAt":-1})", ""},
      {"NullSchedule", draft + R"(,"safetyAcknowledged":false,"scheduledAt":null})", ""},
      {"DraftNullRules", draft + R"(,"safetyAcknowledged":true,"variants":null})",
       "invalid type: null, expected a sequence"},
  };
  for (const DraftCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = decode<campaigns::FinalizeCampaignInput>(R"({"input":)" + c.input + "}", "finalize_campaign");
    EXPECT_EQ(read ? "" : read.error(), c.fault);
  }
  // A full read keeps scheduledAt and the acknowledgement and fills in the draft's defaults.
  auto read = decode<campaigns::FinalizeCampaignInput>(R"({"input":)" + draft + R"(,"safetyAcknowledged":true,"scheduledAt":7}})",
                                            "finalize_campaign");
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->scheduled_at, 7);
  EXPECT_TRUE(read->safety_acknowledged);
  EXPECT_EQ(read->draft.delivery_mode, "meta_template");
}

TEST(CampaignEngineArguments, ConfirmedDefaultsOnlyForTheControlInput) {
  const struct {
    const char* name;
    const char* input;
    const char* fault;
  } control[] = {
      {"TwoElements", R"(["c1","pause"])", ""},
      {"ThreeElements", R"(["c1","restart",true])", ""},
      {"OneElement", R"(["c1"])", "invalid length 1, expected struct CampaignControlInput with 3 elements"},
      {"FourElements", R"(["c1","pause",true,1])", "invalid length 4, expected fewer elements in array"},
      {"NullConfirmed", R"({"campaignId":"c1","action":"pause","confirmed":null})",
       "invalid type: null, expected a boolean"},
      {"CapitalAction", R"({"campaignId":"c1","action":"PAUSE"})", ""},
  };
  // Control takes two or three elements, with confirmed defaulting to false when left out, and
  // refuses a null confirmed. The case of action is not checked while decoding: PAUSE decodes, and
  // the command itself refuses a wrongly cased action.
  for (const auto& c : control) {
    SCOPED_TRACE(c.name);
    auto read = decode<campaigns::CampaignControlInput>(std::string(R"({"input":)") + c.input + "}", "control_campaign");
    EXPECT_EQ(read ? "" : read.error(), c.fault);
    if (read && std::string(c.name) == "TwoElements") {
      EXPECT_FALSE(read->confirmed);
    }
  }
  // Delete has no default for confirmed, so both one element and an object without it are refused.
  auto one = decode<DeleteCampaignInput>(R"({"input":["c1"]})", "delete_campaign");
  EXPECT_EQ(one ? "" : one.error(), "invalid length 1, expected struct DeleteCampaignInput with 2 elements");
  auto unconfirmed = decode<DeleteCampaignInput>(R"({"input":{"campaignId":"c1"}})", "delete_campaign");
  EXPECT_EQ(unconfirmed ? "" : unconfirmed.error(), "missing field `confirmed`");
}

}  // namespace
}  // namespace lumapost
