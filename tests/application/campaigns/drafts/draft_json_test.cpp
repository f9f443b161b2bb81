// The draft's nested records: what each reads or refuses, and the written forms, which read
// back as the same record.
#include "application/campaigns/drafts/draft_json.h"

#include <gtest/gtest.h>

#include <string>

namespace lumapost::campaigns {
namespace {

// Parses the text as JSON first and then decodes it into a default-constructed R. A parse failure
// comes back as "not JSON: " plus the text. A decode failure comes back as the decoder's own
// message, unchanged, so each Case can name the exact message it expects.
template <typename R>
std::expected<R, std::string> decode(const std::string& text) {
  auto value = json::read_command_input(text);
  if (!value) return std::unexpected("not JSON: " + text);
  R record;
  if (auto st = json::decode_value(*value, record); !st) return std::unexpected(st.error());
  return record;
}

// Writes the record with its write_json overload, then takes the writer's buffer. The move is
// there because take is called on an rvalue writer.
template <typename R>
std::string written(const R& record) {
  json::JsonWriter w;
  write_json(w, record);
  return std::move(w).take();
}

// One table row: a name for the trace, the input text, and the exact decode error expected.
struct Case {
  const char* name;
  const char* text;
  const char* fault;  // "" when it reads
};

// Decodes every row as R and compares its outcome. SCOPED_TRACE puts the row name on any failure,
// so one bad row is identifiable among many.
template <typename R>
void expect_outcomes(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = decode<R>(c.text);
    // Success is mapped to "" so that a single comparison covers both outcomes. When a row meant
    // to read fails, the decoder's message shows up as the actual value.
    EXPECT_EQ(read ? "" : read.error(), c.fault);
  }
}

// The written form of a default CampaignFilters. Every key is present and in member order, with
// null for each absent text and [] for each list. It is reused below as the nested filters of a
// written source.
constexpr char kEmptyFilters[] =
    R"({"consentState":null,"consentStates":[],"leadSourceIds":[],"tagIds":[],)"
    R"("preferredLanguage":null,"countryCallingCode":null,"customerType":null})";

TEST(CampaignFiltersJson, ReadsByKeyOrPositionAndRefusesNullLists) {
  // Missing keys default and unknown keys are skipped. Null is taken for the optional texts but
  // refused for lists. An array reads by position and may hold at most seven elements: the
  // eight-element row is refused.
  expect_outcomes<CampaignFilters>({
      {"EmptyObject", "{}", ""},
      {"ExtraKeyIgnored", R"({"segment":1})", ""},
      {"NullOptionalText", R"({"customerType":null})", ""},
      {"NullList", R"({"tagIds":null})", "invalid type: null, expected a sequence"},
      {"NumberInList", R"({"tagIds":[1]})", "invalid type: integer `1`, expected a string"},
      {"NumberForText", R"({"consentState":5})", "invalid type: integer `5`, expected a string"},
      {"TwoElements", R"(["opted_in",["unknown"]])", ""},
      {"EightElements", R"([null,[],[],[],null,null,null,null])",
       "invalid length 8, expected fewer elements in array"},
      {"NotARecord", R"("x")", R"(invalid type: string "x", expected struct CampaignFilters)"},
  });
  // Position 0 fills consentState and position 1 fills consentStates; every later member keeps its
  // default.
  auto two = decode<CampaignFilters>(R"(["opted_in",["unknown"]])");
  ASSERT_TRUE(two);
  CampaignFilters expected;
  expected.consent_state = "opted_in";
  expected.consent_states = {"unknown"};
  EXPECT_EQ(*two, expected);
}

TEST(CampaignFiltersJson, WritesAllSevenMembersAndReadsBack) {
  // Defaults are written out in full rather than left out, so the output always has all seven
  // keys.
  EXPECT_EQ(written(CampaignFilters{}), kEmptyFilters);
  // Aggregate order is consent_state, consent_states, lead_source_ids, tag_ids,
  // preferred_language, country_calling_code, customer_type. The empty consent_state writes as ""
  // rather than null, so an empty text stays distinct from an absent one.
  CampaignFilters full{"", {"opted_in"}, {"ls"}, {"t1", "t2"}, "English", "60", "vip"};
  const std::string text = written(full);
  EXPECT_EQ(text,
            R"({"consentState":"","consentStates":["opted_in"],"leadSourceIds":["ls"],"tagIds":["t1","t2"],)"
            R"("preferredLanguage":"English","countryCallingCode":"60","customerType":"vip"})");
  // The written text decodes to a record equal to the one written.
  EXPECT_EQ(decode<CampaignFilters>(text), full);
}

TEST(PastedRecipientJson, EverythingDefaultedButNullRefused) {
  // Every member defaults, whether the input is an object or an array; the four-element array row
  // is refused. Null is refused for displayName and inside variables. Variables must be an object
  // whose values are all strings.
  expect_outcomes<PastedRecipientInput>({
      {"EmptyObject", "{}", ""},
      {"EmptyArray", "[]", ""},
      {"ExtraKey", R"({"phone":"1"})", ""},
      {"NullName", R"({"displayName":null})", "invalid type: null, expected a string"},
      {"NumberVariable", R"({"variables":{"a":1}})", "invalid type: integer `1`, expected a string"},
      {"NullVariable", R"({"variables":{"a":null}})", "invalid type: null, expected a string"},
      {"VariablesNotObject", R"({"variables":[]})", "invalid type: sequence, expected a map"},
      {"FourElements", R"(["d","n",{},1])", "invalid length 4, expected fewer elements in array"},
  });
  // Both an empty object and an empty array read as a default-constructed recipient; the object
  // case is checked for equality here.
  EXPECT_EQ(decode<PastedRecipientInput>("{}"), PastedRecipientInput{});
}

TEST(CampaignSourceJson, ReadsSourceTypeRequiredAndDefaultsTheRest) {
  // Only sourceType is required. A one-element array is refused even though the message names five
  // elements, while two through five read. Faults inside a nested recipient are reported with the
  // inner message alone, without any path to it.
  expect_outcomes<CampaignSourceInput>({
      {"OnlySourceType", R"({"sourceType":"all_contacts"})", ""},
      {"UnknownTypeKept", R"({"sourceType":"segment","x":{"y":1}})", ""},
      {"MissingSourceType", R"({"entityId":"e"})", "missing field `sourceType`"},
      {"NullContactIds", R"({"sourceType":"tag","contactIds":null})", "invalid type: null, expected a sequence"},
      {"NullFilters", R"({"sourceType":"tag","filters":null})", "invalid type: null, expected struct CampaignFilters"},
      {"RecipientNotRecord", R"({"sourceType":"paste","pastedRecipients":["x"]})",
       R"(invalid type: string "x", expected struct PastedRecipientInput)"},
      {"NestedRecipientFault", R"({"sourceType":"paste","pastedRecipients":[{"variables":{"a":true}}]})",
       "invalid type: boolean `true`, expected a string"},
      {"OneElement", R"(["tag"])", "invalid length 1, expected struct CampaignSourceInput with 5 elements"},
      {"TwoElementsNullId", R"(["tag",null])", ""},
      {"SixElements", R"(["tag",null,[],[],{},1])", "invalid length 6, expected fewer elements in array"},
  });
}

TEST(CampaignSourceJson, WritesEveryMemberAndReadsBackEqual) {
  // An unrecognised sourceType such as "segment" also decodes (see UnknownTypeKept), so the decode
  // step does not restrict the type's value.
  auto source = decode<CampaignSourceInput>(R"({"sourceType":"all_contacts"})");
  ASSERT_TRUE(source) << source.error();
  std::string text;
  // The serializer writes every member, including a null entityId and empty lists, with the
  // filters nested in their kEmptyFilters form.
  serialize_campaign_source_input(*source, text);
  EXPECT_EQ(text, std::string(R"({"sourceType":"all_contacts","entityId":null,"contactIds":[],)") +
                      R"("pastedRecipients":[],"filters":)" + kEmptyFilters + "}");

  // An explicit empty entityId reads as "", not as an absent id.
  auto empty_id = decode<CampaignSourceInput>(R"({"sourceType":"tag","entityId":""})");
  ASSERT_TRUE(empty_id);
  EXPECT_EQ(empty_id->entity_id, "");

  // The record holds a repeated and an empty contact id, a non-ASCII variable value, and a default
  // second recipient. The round trip shows all of them kept as given, in order.
  CampaignSourceInput full{"paste", "", {"c1", "c1", ""}, {{"+60 1", "Ann", {{"a", "1"}, {"b", "é"}}}, {}}, {}};
  full.filters.tag_ids = {"t"};
  std::string stored;
  serialize_campaign_source_input(full, stored);
  auto again = parse_campaign_source_definition(stored);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(*again, full);
  std::string rewritten;
  serialize_campaign_source_input(*again, rewritten);
  // Serializing the read-back record gives the same bytes again, so stored text is stable across
  // resaves.
  EXPECT_EQ(rewritten, stored);
}

// parse_campaign_source_definition is stricter than decode. It refuses text after the closing
// brace, though trailing whitespace is allowed. It also refuses a repeated key at the top level,
// in filters and in recipients. Repeats inside a variables map are the one exception.
TEST(CampaignSourceDefinition, RefusesRepeatedKeysButInVariablesAndTrailingText) {
  const struct {
    const char* name;
    const char* text;
    bool reads;
  } cases[] = {
      {"Plain", R"({"sourceType":"paste"})", true},
      {"WhiteSpaceAfter", "{\"sourceType\":\"paste\"} \t\r\n", true},
      {"TextAfter", R"({"sourceType":"paste"}x)", false},
      {"RepeatedSourceType", R"({"sourceType":"paste","sourceType":"tag"})", false},
      {"RepeatedInFilters", R"({"sourceType":"tag","filters":{"tagIds":[],"tagIds":[]}})", false},
      {"RepeatedInRecipient", R"({"sourceType":"paste","pastedRecipients":[{"destination":"1","destination":"2"}]})",
       false},
      {"RepeatedVariable", R"({"sourceType":"paste","pastedRecipients":[{"variables":{"a":"1","a":"2"}}]})", true},
      {"MissingSourceType", R"({"entityId":null})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse_campaign_source_definition(c.text).has_value(), c.reads);
  }
  // Among repeated variable keys the later value wins ("a" goes 1 then 2, giving 2). The map then
  // holds one entry per key, in key order.
  auto last = parse_campaign_source_definition(
      R"({"sourceType":"paste","pastedRecipients":[{"variables":{"a":"1","b":"x","a":"2"}}]})");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->pasted_recipients.at(0).variables, (std::map<std::string, std::string>{{"a", "2"}, {"b", "x"}}));
}

TEST(CampaignVariantJson, AllButSegmentRequiredAndArrayNeedsFive) {
  // id, name, body and allocation are required and matched case-sensitively, so "Allocation" does
  // not count. When several are missing, the first in member order is named. Allocation must be an
  // integer within i64, and a negative value decodes. An array needs exactly five elements.
  expect_outcomes<CampaignVariantInput>({
      {"Full", R"({"id":"a","name":"A","body":"b","allocation":50,"segmentId":"s"})", ""},
      {"NoSegment", R"({"id":"a","name":"A","body":"b","allocation":50})", ""},
      {"NullSegment", R"({"id":"a","name":"A","body":"b","allocation":-3,"segmentId":null})", ""},
      {"NoAllocation", R"({"id":"a","name":"A","body":"b","Allocation":50,"weight":1})", "missing field `allocation`"},
      {"FirstMissingNamed", R"({"body":"b"})", "missing field `id`"},
      {"FractionAllocation", R"({"id":"a","name":"A","body":"b","allocation":33.5})",
       "invalid type: floating point `33.5`, expected i64"},
      {"TextAllocation", R"({"id":"a","name":"A","body":"b","allocation":"33"})",
       R"(invalid type: string "33", expected i64)"},
      {"BeyondI64", R"({"id":"a","name":"A","body":"b","allocation":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {"FiveElements", R"(["a","A","b",100,null])", ""},
      {"FourElements", R"(["a","A","b",100])", "invalid length 4, expected struct CampaignVariantInput with 5 elements"},
      {"SixElements", R"(["a","A","b",100,null,1])", "invalid length 6, expected fewer elements in array"},
      {"Null", "null", "invalid type: null, expected struct CampaignVariantInput"},
  });
}

TEST(CampaignRecurrenceJson, DefaultsMissingKeysAndOnlyMonthDayTakesNull) {
  // Every key defaults, but only monthDay accepts null. monthDay must be an integer within u32,
  // while interval is an i64. A number written with an exponent is read as floating point and
  // refused, so 1e2 reports 100.0. Unit, interval and monthDay values such as "fortnight", -5 and
  // 0 pass at this stage. An array may hold at most four elements.
  expect_outcomes<CampaignRecurrenceInput>({
      {"EmptyObject", "{}", ""},
      {"EmptyArray", "[]", ""},
      {"OddUnitAndNegativeInterval", R"({"interval":-5,"unit":"fortnight","monthDay":0})", ""},
      {"NullMonthDay", R"({"monthDay":null})", ""},
      {"FractionMonthDay", R"({"monthDay":15.0})", "invalid type: floating point `15.0`, expected u32"},
      {"TextMonthDay", R"({"monthDay":"15"})", R"(invalid type: string "15", expected u32)"},
      {"NegativeMonthDay", R"({"monthDay":-1})", "invalid value: integer `-1`, expected u32"},
      {"MonthDayBeyondU32", R"({"monthDay":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {"NullInterval", R"({"interval":null})", "invalid type: null, expected i64"},
      {"NullUnit", R"({"unit":null})", "invalid type: null, expected a string"},
      {"NullEnabled", R"({"enabled":null})", "invalid type: null, expected a boolean"},
      {"ExponentInterval", R"({"interval":1e2})", "invalid type: floating point `100.0`, expected i64"},
      {"FiveElements", R"([true,1,"day",null,1])", "invalid length 5, expected fewer elements in array"},
      {"Null", "null", "invalid type: null, expected struct CampaignRecurrenceInput"},
  });
  CampaignRecurrenceInput enabled = default_campaign_recurrence();
  enabled.enabled = true;
  // "[true]" sets only enabled; interval, unit and monthDay keep the values from
  // default_campaign_recurrence.
  EXPECT_EQ(decode<CampaignRecurrenceInput>("[true]"), enabled);
  EXPECT_EQ(decode<CampaignRecurrenceInput>("{}"), default_campaign_recurrence());
}

TEST(CampaignRecurrenceJson, WritesAllFourMembers) {
  // The default writes interval 1, unit "day" and a null monthDay, and all four keys always
  // appear.
  EXPECT_EQ(written(default_campaign_recurrence()), R"({"enabled":false,"interval":1,"unit":"day","monthDay":null})");
  EXPECT_EQ(written(CampaignRecurrenceInput{true, -2, "month", 31}),
            R"({"enabled":true,"interval":-2,"unit":"month","monthDay":31})");
}

}  // namespace
}  // namespace lumapost::campaigns
