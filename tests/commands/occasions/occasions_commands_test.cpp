// The occasion commands through the channel, over the real migrated database.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "commands/invoke.h"
#include "fakes/scripted_transport.h"
#include "support/command_replies.h"
#include "support/seed_rows.h"
#include "support/test_app.h"

namespace lumapost {
namespace {

using Kind = InvokeReply::Kind;
using nlohmann::ordered_json;

// Tests exercise the occasion-rule commands through invoke_command over a TestApp database seeded
// with an account and a template. They cover reading a rule back in its editable form, decoding
// and validating save_occasion input, listing rules with a summary, control actions, previews,
// upcoming occurrences, skipping an occurrence, and test sends that create a campaign.
// OccasionRuleCommands also assigns the template to account-1 and marks it reviewed, so saves pass
// the template check until a test sets review_status back to pending. kNotFound is the shared
// NOT_FOUND reply.
constexpr const char* kNotFound = testing::kNotFoundReply;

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
  // The id arrives inside an input record, not as a top-level argument.
  const InvokeReply reply = call("get_occasion", R"({"input":{"id":"rule-1"}})");
  ASSERT_EQ(reply.kind, Kind::kResult) << reply.json;
  // The whole editable form is compared as text, so member order and the nested audience and
  // schedule objects are fixed.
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
  // The stored values are odd: the rule is archived, description and starts_on are NULL, and
  // tag_ids_json holds a number. The rule still reads back. A NULL description becomes "", and the
  // tag list with a non-string element becomes an empty list, with no partial result.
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
  // In order: the input key is absent, id is missing, id is a number, and a bare string is sent
  // where the record object is required.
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

// save_occasion's argument is read by the rule's field table: a well-formed input reaches the
// save (whatever it answers), a malformed one is a decoding failure.
TEST_F(OccasionCommands, SaveOccasionInputDecodesWithItsDefaults) {
  // The required members, without braces.
  const std::string required =
      R"("accountId":"account-1","name":"Birthdays","description":"","occasionType":"birthday",)"
      R"("dateFieldKey":"birthday","defaultTemplateId":"template-1","matchPreferredLanguage":true,"status":"draft")";
  // Cutting at the status member leaves every required member except status.
  const std::string without_status = required.substr(0, required.find(R"(,"status")"));
  std::string null_description = required;
  // 16 is the length of "description":"" including its quotes, so exactly that member is replaced
  // by a null.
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
    // A case with no failure text must reach the save, whatever the save answers.
    if (c.failure == nullptr) {
      EXPECT_NE(reply.kind, Kind::kDispatchFailure) << reply.json;
    } else {
      EXPECT_EQ(reply.kind, Kind::kDispatchFailure);
      EXPECT_EQ(reply.json,
                "\"invalid args `input` for command `save_occasion`: " + std::string(c.failure) + "\"");
    }
  }
}

using testing::validation_error;

class OccasionRuleCommands : public OccasionCommands {
 protected:
  void SetUp() override {
    OccasionCommands::SetUp();
    // Gives the template to account-1 and marks it reviewed, so saves pass the template check.
    t_.exec("UPDATE message_templates SET account_id = 'account-1', review_status = 'reviewed';");
  }
  // Status is left out so each test appends its own, and missing-status cases can reuse the rest.
  static constexpr const char* kRequired =
      R"("accountId":"account-1","name":"Birthdays","description":"","occasionType":"birthday",)"
      R"("dateFieldKey":"birthday","defaultTemplateId":"template-1","matchPreferredLanguage":true)";
};

TEST_F(OccasionRuleCommands, SaveWithoutAudienceOrScheduleStoresEmptyListsAndDefaults) {
  // An active rule saved without audience or schedule gets empty lists and the default schedule
  // values below.
  const InvokeReply reply = call("save_occasion", R"({"input":{)" + std::string(kRequired) + R"(,"status":"active"}})");
  ASSERT_EQ(reply.kind, Kind::kResult) << reply.json;
  const auto rule = ordered_json::parse(reply.json);
  EXPECT_EQ(rule["audience"].dump(), R"({"tagIds":[],"excludedTagIds":[],"contactIds":[],"consentStates":[]})");
  EXPECT_EQ(rule["schedule"].dump(),
            R"({"offsetDays":0,"sendTime":"09:00","timeZone":"Asia/Kuala_Lumpur","missedRunPolicy":"catch_up",)"
            R"("catchUpHours":24,"feb29Policy":"feb_28","startsOn":null,"endsOn":null})");
  // An active rule gets an integer nextRunAt; the draft saved below gets null.
  EXPECT_TRUE(rule["nextRunAt"].is_number_integer());
  // templateName and accountName are joined from the template and account rows.
  EXPECT_EQ(rule["templateName"], "Birthday wishes");
  EXPECT_EQ(rule["accountName"], "Account account-1");

  const std::string id = rule["id"];
  // Saving again with the answered id updates the same rule; turning it into a draft clears
  // nextRunAt.
  const InvokeReply draft =
      call("save_occasion", R"({"input":{"id":")" + id + R"(",)" + std::string(kRequired) + R"(,"status":"draft"}})");
  ASSERT_EQ(draft.kind, Kind::kResult) << draft.json;
  EXPECT_EQ(ordered_json::parse(draft.json)["nextRunAt"], nullptr);
}

TEST_F(OccasionRuleCommands, SaveAnswersValidationTextsAndTheTemplateConflict) {
  const struct {
    const char* extra;
    std::string reply;
  } kCases[] = {
      {R"("status":"draft","schedule":{"offsetDays":366})", validation_error("invalid occasion schedule")},
      {R"("status":"draft","schedule":{"timeZone":"Asia/kuala_lumpur"})",
       validation_error("occasion time zone must be a valid IANA zone")},
      {R"("status":"Draft")", validation_error("invalid occasion type or status")},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.extra);
    const InvokeReply reply = call("save_occasion", R"({"input":{)" + std::string(kRequired) + "," + c.extra + "}}");
    EXPECT_EQ(reply.kind, Kind::kCommandError);
    EXPECT_EQ(reply.json, c.reply);
  }
  std::string unknown_account = R"({"input":{)" + std::string(kRequired) + R"(,"status":"draft"}})";
  // The first "account-1" in the input is the accountId value; 9 is its length.
  unknown_account.replace(unknown_account.find("account-1"), 9, "account-9");
  EXPECT_EQ(call("save_occasion", unknown_account).json, validation_error("occasion account was not found"));
  // A template that is pending review, not reviewed, makes the save a CONFLICT instead of a
  // validation error.
  t_.exec("UPDATE message_templates SET review_status = 'pending';");
  const InvokeReply conflict = call("save_occasion", R"({"input":{)" + std::string(kRequired) + R"(,"status":"draft"}})");
  EXPECT_EQ(ordered_json::parse(conflict.json)["code"], "CONFLICT");
  EXPECT_EQ(ordered_json::parse(conflict.json)["detailSafe"], "choose an approved Meta template for this account");
}

TEST_F(OccasionRuleCommands, ListAnswersThePageWithItsSummary) {
  t_.exec(testing::seed_occasion_rule_sql("rule-1") + testing::seed_occasion_rule_sql("rule-2") +
          "UPDATE occasion_rules SET status = 'draft', next_run_at = NULL, updated_at = 300 WHERE id = 'rule-2';");
  const InvokeReply reply = call("list_occasions", R"({"query":{"status":"all","includeArchived":false,"page":1,"pageSize":1}})");
  ASSERT_EQ(reply.kind, Kind::kResult) << reply.json;
  const auto page = ordered_json::parse(reply.json);
  ASSERT_EQ(page["data"].size(), 1u);
  EXPECT_EQ(page["data"][0]["id"], "rule-2");
  // Only the part after the data array is compared as text.
  EXPECT_EQ(reply.json.substr(reply.json.find(R"(,"total")")),
            R"(,"total":2,"page":1,"pageSize":1,"summary":{"active":1,"upcoming30Days":0,"attention":0}})");
  // The array form, with nulls for the optional filters.
  EXPECT_EQ(call("list_occasions", R"({"query":[null,null,"all",null,false,1,1]})").json, reply.json);

  // Page 0 decodes but fails the bounds check. A fractional page fails decoding, and
  // includeArchived is required.
  EXPECT_EQ(call("list_occasions", R"({"query":{"includeArchived":false,"page":0,"pageSize":10}})").json,
            validation_error("invalid occasion page bounds"));
  const InvokeReply fraction = call("list_occasions", R"({"query":{"includeArchived":false,"page":1.5,"pageSize":10}})");
  EXPECT_EQ(fraction.kind, Kind::kDispatchFailure);
  const InvokeReply missing = call("list_occasions", R"({"query":{"page":1,"pageSize":10}})");
  EXPECT_EQ(missing.json,
            R"("invalid args `query` for command `list_occasions`: missing field `includeArchived`")");
}

TEST_F(OccasionRuleCommands, ControlAnswersTheRuleNullOrTheActionError) {
  t_.exec(testing::seed_occasion_rule_sql("rule-1") + "UPDATE occasion_rules SET ends_on = NULL;");
  const InvokeReply paused = call("control_occasion", R"({"input":{"id":"rule-1","action":"pause"}})");
  ASSERT_EQ(paused.kind, Kind::kResult) << paused.json;
  EXPECT_EQ(ordered_json::parse(paused.json)["status"], "paused");
  // An unknown id answers null for any action, even delete in the array form, so the id is looked
  // up before the action is checked.
  EXPECT_EQ(call("control_occasion", R"({"input":{"id":"rule-404","action":"archive"}})").json, "null");
  EXPECT_EQ(call("control_occasion", R"({"input":["rule-404","delete",true]})").json, "null");
  // On an existing rule, delete is unsupported, and the capitalised "Pause" is refused too, since
  // actions match case-sensitively.
  EXPECT_EQ(call("control_occasion", R"({"input":{"id":"rule-1","action":"delete"}})").json,
            validation_error("unsupported occasion action"));
  EXPECT_EQ(call("control_occasion", R"({"input":{"id":"rule-1","action":"Pause"}})").json,
            validation_error("unsupported occasion action"));
  // Archiving also answers null, and afterwards activate answers NOT_FOUND, so control no longer
  // finds an archived rule.
  EXPECT_EQ(call("control_occasion", R"({"input":{"id":"rule-1","action":"archive"}})").json, "null");
  EXPECT_EQ(call("control_occasion", R"({"input":{"id":"rule-1","action":"activate"}})").json, kNotFound);
}

TEST_F(OccasionRuleCommands, PreviewUpcomingAndSkipAnswerTheirShapes) {
  t_.exec(testing::seed_contact_sql("contact-1") + testing::seed_occasion_rule_sql("rule-1") +
          "UPDATE occasion_rules SET ends_on = NULL;");
  const InvokeReply preview =
      call("preview_occasion", R"({"input":{"draft":{)" + std::string(kRequired) + R"(,"status":"draft"},"days":3}})");
  ASSERT_EQ(preview.kind, Kind::kResult) << preview.json;
  EXPECT_EQ(preview.json, R"({"eligible":0,"excluded":0,"missingDate":0,"missingPhone":0,"occurrences":[],)"
                          R"("canActivate":false,"blockReasons":["no_eligible_contacts"]})");
  // days must lie between 1 and 366, so 0 is refused.
  EXPECT_EQ(call("preview_occasion", R"({"input":{"draft":{)" + std::string(kRequired) + R"(,"status":"draft"},"days":0}})").json,
            validation_error("preview range must be between 1 and 366 days"));

  const InvokeReply upcoming = call("list_upcoming_occasions", R"({"query":{"days":7,"page":1,"pageSize":10}})");
  ASSERT_EQ(upcoming.kind, Kind::kResult) << upcoming.json;
  EXPECT_EQ(upcoming.json, R"({"data":[],"total":0,"page":1,"pageSize":10})");
  // In array form, days is the second member, and 14 is not one of the allowed ranges.
  EXPECT_EQ(call("list_upcoming_occasions", R"({"query":[null,14,1,10]})").json,
            validation_error("upcoming range must be 7, 30, or 90 days"));

  const std::string skip = R"({"input":{"ruleId":"rule-1","contactId":"contact-1","occurrenceKey":"2026:05-10"}})";
  // Skipping the same occurrence twice answers null both times, so a repeated skip is accepted.
  EXPECT_EQ(call("skip_occasion", skip).json, "null");
  EXPECT_EQ(call("skip_occasion", skip).json, "null");
  const InvokeReply unknown =
      call("skip_occasion", R"({"input":["rule-404","contact-1","2026:05-10"]})");
  EXPECT_EQ(unknown.kind, Kind::kCommandError);
  // An unknown rule fails as a DATABASE_ERROR, not NOT_FOUND.
  EXPECT_EQ(ordered_json::parse(unknown.json)["code"], "DATABASE_ERROR");
}

TEST_F(OccasionRuleCommands, TestOccasionAnswersTheNewCampaignsId) {
  auto transport = std::make_shared<testing::ScriptedTransport>();
  transport->caps = {true, true, true, true, false, false, false, false, false};
  // The scripted transport is registered under the meta_cloud key with these capability flags.
  t_.state->transports.emplace("meta_cloud", transport);
  // The contact is opted in and given a primary phone identifier, and the template is renamed,
  // before the test send.
  t_.exec(testing::seed_contact_sql("contact-1") +
          "UPDATE contacts SET consent_state = 'opted_in' WHERE id = 'contact-1';"
          "UPDATE message_templates SET name = 'birthday_wishes';"
          "INSERT INTO contact_identifiers (id, contact_id, identifier_type, raw_value, normalized_value, is_primary, "
          "created_at) VALUES ('p-1', 'contact-1', 'phone', '+60123456789', '+60123456789', 1, 1);");
  const std::string draft = R"({)" + std::string(kRequired) + R"(,"status":"draft"})";
  // Unconfirmed comes first, even for a draft that is not valid.
  EXPECT_EQ(call("test_occasion", R"({"input":{"draft":{"accountId":"","name":"","description":"",)"
                                  R"("occasionType":"x","dateFieldKey":"","defaultTemplateId":"",)"
                                  R"("matchPreferredLanguage":true,"status":"x"},"contactId":"contact-1",)"
                                  R"("confirmed":false}})")
                .json,
            validation_error("test send confirmation is required"));
  // confirmed has no default, so leaving it out fails decoding.
  const InvokeReply missing = call("test_occasion", R"({"input":{"draft":)" + draft + R"(,"contactId":"contact-1"}})");
  EXPECT_EQ(missing.json, R"("invalid args `input` for command `test_occasion`: missing field `confirmed`")");

  const InvokeReply sent =
      call("test_occasion", R"({"input":[)" + draft + R"(,"contact-1",true]})");
  ASSERT_EQ(sent.kind, Kind::kResult) << sent.json;
  const std::string id = ordered_json::parse(sent.json);
  const auto listed = ordered_json::parse(call("list_campaigns", R"({"query":{"page":1,"pageSize":10}})").json);
  ASSERT_EQ(listed["data"].size(), 1u) << listed.dump();
  EXPECT_EQ(listed["data"][0]["id"], id);
  // The campaign is named after the rule, followed by " · Test".
  EXPECT_EQ(listed["data"][0]["name"], "Birthdays · Test");
}

}  // namespace
}  // namespace lumapost
