// The occasion commands through the channel, over the real migrated database.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "commands/invoke.h"
#include "support/seed_rows.h"
#include "support/test_app.h"

namespace lumapost {
namespace {

using Kind = InvokeReply::Kind;
using nlohmann::ordered_json;

constexpr const char* kNotFound =
    R"({"code":"NOT_FOUND","messageKey":"errors.notFound","retryable":false,"detailSafe":null})";

class OccasionCommands : public ::testing::Test {
 protected:
  void SetUp() override { t_.exec(testing::seed_account_sql() + testing::seed_message_template_sql()); }

  InvokeReply call(std::string_view name, const std::string& args) {
    return invoke_command(CommandEnv{t_.state.get(), nullptr, nullptr, true}, name, args);
  }

  testing::TestApp t_;
};

TEST_F(OccasionCommands, GetOccasionAnswersTheRuleInItsEditableForm) {
  t_.exec(testing::seed_occasion_rule_sql("rule-1"));
  const InvokeReply reply = call("get_occasion", R"({"input":{"id":"rule-1"}})");
  ASSERT_EQ(reply.kind, Kind::kResult) << reply.json;
  EXPECT_EQ(reply.json,
            R"({"id":"rule-1","accountId":"account-1","name":"Birthdays","description":"Yearly wishes",)"
            R"("occasionType":"birthday","dateFieldKey":"birthday","defaultTemplateId":"template-1",)"
            R"("matchPreferredLanguage":false,"audience":{"tagIds":["tag-a","tag-b"],"excludedTagIds":["tag-x"],)"
            R"("contactIds":[],"consentStates":["opted_in","unknown"]},"schedule":{"offsetDays":-3,)"
            R"("sendTime":"08:15","timeZone":"Europe/London","missedRunPolicy":"skip","catchUpHours":48,)"
            R"("feb29Policy":"mar_1","startsOn":"2025-01-01","endsOn":"2025-12-31"},"status":"active"})");
  // The array form of the id input, as every input record allows.
  EXPECT_EQ(call("get_occasion", R"({"input":["rule-1"]})").json, reply.json);
}

TEST_F(OccasionCommands, ArchivedRuleWithOddStoredValuesStillReadsBack) {
  t_.exec(testing::seed_occasion_rule_sql("rule-1") +
          "UPDATE occasion_rules SET status = 'paused', next_run_at = NULL, archived_at = 300, description = NULL, "
          "starts_on = NULL, tag_ids_json = '[\"tag-a\", 7]' WHERE id = 'rule-1';");
  const InvokeReply reply = call("get_occasion", R"({"input":{"id":"rule-1"}})");
  ASSERT_EQ(reply.kind, Kind::kResult) << reply.json;
  const auto rule = ordered_json::parse(reply.json);
  EXPECT_EQ(rule["status"], "paused");
  EXPECT_EQ(rule["description"], "");
  EXPECT_EQ(rule["audience"]["tagIds"], ordered_json::array());
  EXPECT_EQ(rule["schedule"]["startsOn"], nullptr);
}

TEST_F(OccasionCommands, GetOccasionRefusesUnknownIdsAndBadArguments) {
  const InvokeReply unknown = call("get_occasion", R"({"input":{"id":"rule-404"}})");
  EXPECT_EQ(unknown.kind, Kind::kCommandError);
  EXPECT_EQ(unknown.json, kNotFound);
  const struct {
    const char* args;
    const char* reply;
  } kBad[] = {
      {R"({})", R"("invalid args `input` for command `get_occasion`: command get_occasion missing required key input")"},
      {R"({"input":{}})", R"("invalid args `input` for command `get_occasion`: missing field `id`")"},
      {R"({"input":{"id":7}})",
       R"("invalid args `input` for command `get_occasion`: invalid type: integer `7`, expected a string")"},
      {R"({"input":"rule-1"})",
       R"("invalid args `input` for command `get_occasion`: invalid type: string \"rule-1\", expected struct OccasionIdInput")"},
  };
  for (const auto& bad : kBad) {
    SCOPED_TRACE(bad.args);
    const InvokeReply reply = call("get_occasion", bad.args);
    EXPECT_EQ(reply.kind, Kind::kDispatchFailure);
    EXPECT_EQ(reply.json, bad.reply);
  }
}

// save_occasion is not built yet, but its argument is already read by the rule's field table:
// a well-formed input gets as far as "not implemented", a malformed one is a decoding failure.
TEST_F(OccasionCommands, SaveOccasionInputDecodesWithItsDefaults) {
  // The required members, without braces.
  const std::string required =
      R"("accountId":"account-1","name":"Birthdays","description":"","occasionType":"birthday",)"
      R"("dateFieldKey":"birthday","defaultTemplateId":"template-1","matchPreferredLanguage":true,"status":"draft")";
  const std::string without_status = required.substr(0, required.find(R"(,"status")"));
  std::string null_description = required;
  null_description.replace(null_description.find(R"("description":"")"), 16, R"("description":null)");
  const struct {
    const char* name;
    std::string input;
    const char* failure;  // nullptr: decodes
  } kCases[] = {
      {"Minimal", "{" + required + "}", nullptr},
      {"NullId", R"({"id":null,)" + required + "}", nullptr},
      {"PartialScheduleAndAudience",
       R"({"schedule":{"sendTime":"9:05","startsOn":null},"audience":{"tagIds":["t"]},"unknown":1,)" + required + "}",
       nullptr},
      {"ShortArrays", R"({"schedule":[1,"10:00"],"audience":[],)" + required + "}", nullptr},
      {"WholeArray", R"([null,"account-1","Birthdays","","birthday","birthday","template-1",true,[],[],"draft"])",
       nullptr},
      {"NullDescription", "{" + null_description + "}", "invalid type: null, expected a string"},
      {"FractionalCatchUpHours", R"({"schedule":{"catchUpHours":24.0},)" + required + "}",
       "invalid type: floating point `24.0`, expected i64"},
      {"MissingStatus", "{" + without_status + "}", "missing field `status`"},
      {"NullConsentStates", R"({"audience":{"consentStates":null},)" + required + "}",
       "invalid type: null, expected a sequence"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const InvokeReply reply = call("save_occasion", R"({"input":)" + c.input + "}");
    if (c.failure == nullptr) {
      EXPECT_EQ(reply.kind, Kind::kCommandError) << reply.json;
      EXPECT_NE(reply.json.find("INTERNAL_ERROR"), std::string::npos) << reply.json;
    } else {
      EXPECT_EQ(reply.kind, Kind::kDispatchFailure);
      EXPECT_EQ(reply.json,
                "\"invalid args `input` for command `save_occasion`: " + std::string(c.failure) + "\"");
    }
  }
}

}  // namespace
}  // namespace lumapost
