// list_occasion_runs through the channel: the page's JSON, its argument forms and its errors.
#include <gtest/gtest.h>

#include <string>

#include "commands/invoke.h"
#include "support/seed_rows.h"
#include "support/test_app.h"

namespace lumapost {
namespace {

using Kind = InvokeReply::Kind;

// Tests list_occasion_runs through invoke_command over a TestApp database seeded with an account,
// a template, rule-1 with two runs, a running campaign with one recipient, and a link from run-2
// to that campaign. They check the exact page JSON for each one-row page, the array form of the
// query and ignored extra members. They also check which bad queries fail validation and which
// fail decoding.
class OccasionRunCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // Rows are inserted after the rows they refer to: account, template and rule before the runs,
    // and campaign and recipient before the link to run-2 and c-1.
    t_.exec(testing::seed_account_sql() + testing::seed_message_template_sql() +
            testing::seed_occasion_rule_sql("rule-1") +
            "INSERT INTO occasion_runs (id, rule_id, local_run_date, scheduled_at, started_at, completed_at, status, "
            "due_count, queued_count, skipped_count, error_code, created_at, updated_at) VALUES "
            "('run-1', 'rule-1', '2025-03-14', 1741914000000, 1, 2, 'skipped', 0, 0, 0, 'MISSED_LOCAL_SCHEDULE', 1, 1),"
            "('run-2', 'rule-1', '2025-03-15', 1742000400000, 1, NULL, 'queued', 4, 1, 3, NULL, 1, 1);" +
            testing::seed_campaign_sql("c-1", "running") + testing::seed_recipient_sql("p-1", "c-1", "ambiguous") +
            "INSERT INTO occasion_run_campaigns (id, run_id, campaign_id, template_id, language_code, "
            "recipient_count, draft_json, status, created_at, updated_at) "
            "VALUES ('link-1', 'run-2', 'c-1', 'template-1', 'ms', 1, '{}', 'queued', 1, 1);");
  }

  InvokeReply call(const std::string& args) {
    return invoke_command(CommandEnv{t_.state.get(), nullptr, nullptr, true}, "list_occasion_runs", args);
  }

  testing::TestApp t_;
};

TEST_F(OccasionRunCommands, AnswersThePageOfRunsLatestFirst) {
  const InvokeReply reply = call(R"({"query":{"ruleId":"rule-1","accountId":null,"page":1,"pageSize":1}})");
  ASSERT_EQ(reply.kind, Kind::kResult) << reply.json;
  // run-2 comes first. Its due, queued and skipped counts come from its own row. accepted 0 and
  // failed 1 can only come from the linked campaign's single recipient, which is seeded as
  // ambiguous. ruleName is joined from the rule.
  EXPECT_EQ(reply.json,
            R"({"data":[{"id":"run-2","ruleId":"rule-1","ruleName":"Birthdays","localRunDate":"2025-03-15",)"
            R"("scheduledAt":1742000400000,"status":"queued","dueCount":4,"queuedCount":1,"skippedCount":3,)"
            R"("accepted":0,"failed":1,"errorCode":null,"completedAt":null}],"total":2,"page":1,"pageSize":1})");
  // Filters may be left out, and the query may come as an array of its four members.
  const InvokeReply second = call(R"({"query":[null,null,2,1]})");
  ASSERT_EQ(second.kind, Kind::kResult) << second.json;
  EXPECT_EQ(second.json,
            R"({"data":[{"id":"run-1","ruleId":"rule-1","ruleName":"Birthdays","localRunDate":"2025-03-14",)"
            R"("scheduledAt":1741914000000,"status":"skipped","dueCount":0,"queuedCount":0,"skippedCount":0,)"
            R"("accepted":0,"failed":0,"errorCode":"MISSED_LOCAL_SCHEDULE","completedAt":2}],"total":2,"page":2,)"
            R"("pageSize":1})");
  // The object form with the filters left out and an unknown member gives the same reply as the
  // array form.
  EXPECT_EQ(call(R"({"query":{"page":2,"pageSize":1,"extra":true}})").json, second.json);
}

TEST_F(OccasionRunCommands, RefusesBadBoundsAndMalformedQueries) {
  // A pageSize of 51 decodes but is refused as out of bounds with a command error.
  const InvokeReply bounds = call(R"({"query":{"page":1,"pageSize":51}})");
  EXPECT_EQ(bounds.kind, Kind::kCommandError);
  EXPECT_EQ(bounds.json,
            R"({"code":"VALIDATION_ERROR","messageKey":"errors.validation","retryable":false,)"
            R"("detailSafe":"invalid occasion page bounds"})");
  const struct {
    const char* args;
    const char* reply;
  } kBad[] = {
      {R"({"query":{"page":1}})",
       R"("invalid args `query` for command `list_occasion_runs`: missing field `pageSize`")"},
      {R"({"query":{"page":1.5,"pageSize":10}})",
       R"("invalid args `query` for command `list_occasion_runs`: invalid type: floating point `1.5`, expected i64")"},
  };
  for (const auto& bad : kBad) {
    SCOPED_TRACE(bad.args);
    const InvokeReply reply = call(bad.args);
    EXPECT_EQ(reply.kind, Kind::kDispatchFailure);
    EXPECT_EQ(reply.json, bad.reply);
  }
}

}  // namespace
}  // namespace lumapost
