// The paused-campaign upkeep, deletion and clone commands through the channel: their argument
// shapes, their coded refusals, and replies written as the read commands write them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "commands/invoke.h"
#include "support/seed_rows.h"
#include "support/test_app.h"

namespace lumapost {
namespace {

using Kind = InvokeReply::Kind;
using nlohmann::json;

// Exercises the commands that look after a paused campaign, delete it and clone it, all through
// invoke_command over a database seeded fresh for each test. The seed gives campaign p in paused
// status with paused job job-p, a pasted recipient source holding one recipient, and two recipient
// rows: r1 pending and r2 acknowledged. Refusal cases check the coded error text. Success cases
// compare each reply with what the matching read command returns for the same campaign.
class CampaignMaintenanceCommands : public testing::TestAppFixture {
 protected:
  void SetUp() override {
    // Recipient r1 is unsent and so removable, while r2 is acknowledged; the removal tests rely on
    // that split.
    exec(testing::seed_account_sql("account-1") +
         "INSERT INTO jobs (id, workspace_id, job_type, status, payload_json, progress_total, created_at, updated_at) "
         "VALUES ('job-p', 'local', 'campaign_send', 'paused', '{}', 2, 1, 1);" +
         testing::seed_campaign_sql("p", "paused", "job-p") +
         "UPDATE campaigns SET unknown_consent_policy = 'warn' WHERE id = 'p';"
         "INSERT INTO campaign_recipient_sources (id, campaign_id, source_type, source_definition_json, created_at) "
         "VALUES ('s-p', 'p', 'paste', "
         "'{\"sourceType\":\"paste\",\"pastedRecipients\":[{\"destination\":\"+60111111111\",\"displayName\":\"A\"}]}',"
         " 1);" +
         testing::seed_recipient_sql("r1", "p", "pending", "", "NULL", "+60122222222") +
         testing::seed_recipient_sql("r2", "p", "acknowledged", "", "NULL", "+60133333333"));
  }

  // Commands that write take their argument under "input", while read commands such as
  // get_campaign_report take it under "query", so key lets one helper call both.
  InvokeReply call(std::string_view name, const std::string& input, const std::string& key = "input") {
    return invoke_command(CommandEnv{&state_, nullptr, nullptr, true}, name, "{\"" + key + "\":" + input + "}");
  }

  // Checks by substring, so the code and detail only have to appear somewhere in the reply JSON; a
  // failing ASSERT leaves this helper, not the calling test.
  static void expect_error(const InvokeReply& reply, const std::string& code, const std::string& detail) {
    ASSERT_EQ(reply.kind, Kind::kCommandError) << reply.json;
    EXPECT_NE(reply.json.find(R"("code":")" + code + "\""), std::string::npos) << reply.json;
    EXPECT_NE(reply.json.find(detail), std::string::npos) << reply.json;
  }
};

TEST_F(CampaignMaintenanceCommands, RefusalsAnswerTheirCodes) {
  const struct {
    const char* command;
    const char* input;
    const char* code;
    const char* detail;
  } cases[] = {
      {"delete_campaign", R"({"campaignId":"nope","confirmed":false})", "VALIDATION_ERROR",
       "campaign deletion requires confirmation"},
      {"clone_campaign", R"({"campaignId":"p","name":" "})", "VALIDATION_ERROR",
       "a campaign and clone name up to 120 characters are required"},
      {"remove_paused_campaign_recipient", R"({"campaignId":"p","recipientId":"r2"})", "CONFLICT",
       "only an unsent campaign recipient can be removed"},
      {"remove_paused_campaign_recipient", R"({"campaignId":"p","recipientId":" "})", "VALIDATION_ERROR",
       "a campaign recipient is required"},
      {"refresh_paused_campaign_audience", R"({"campaignId":" "})", "VALIDATION_ERROR", "a campaign is required"},
  };
  // The delete case names a campaign that does not exist yet still gets the confirmation error, so
  // confirmation is checked before the campaign is looked up; a lone space counts as a missing
  // name or id.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.input);
    expect_error(call(c.command, c.input), c.code, c.detail);
  }
  // Neither removal attempt took a recipient away, so both seeded rows remain.
  EXPECT_EQ(count("SELECT count(*) FROM campaign_recipients"), 2);
}

TEST_F(CampaignMaintenanceCommands, UpkeepAnswersTheFirstReportPage) {
  const InvokeReply removed = call("remove_paused_campaign_recipient", R"({"campaignId":"p","recipientId":"r1"})");
  ASSERT_EQ(removed.kind, Kind::kResult) << removed.json;
  const InvokeReply report = call("get_campaign_report", R"({"campaignId":"p","page":1,"pageSize":100})", "query");
  ASSERT_EQ(report.kind, Kind::kResult) << report.json;
  // Removing r1 answers exactly the first page of the campaign report, 100 rows per page, byte for
  // byte.
  EXPECT_EQ(removed.json, report.json);

  const InvokeReply refreshed = call("refresh_paused_campaign_audience", R"({"campaignId":"p"})");
  ASSERT_EQ(refreshed.kind, Kind::kResult) << refreshed.json;
  const json detail = json::parse(refreshed.json);
  EXPECT_EQ(detail["page"], 1);
  EXPECT_EQ(detail["pageSize"], 100);
  EXPECT_EQ(detail["recipientTotal"], 2);  // the acknowledged row and the pasted recipient
}

TEST_F(CampaignMaintenanceCommands, CloneAnswersTheDraftAsItReadsBackAndDeleteAnswersNull) {
  const InvokeReply clone = call("clone_campaign", R"({"campaignId":"p","name":"Copy"})");
  ASSERT_EQ(clone.kind, Kind::kResult) << clone.json;
  const std::string id = json::parse(clone.json)["id"].get<std::string>();
  const InvokeReply draft = call("get_campaign_draft", R"({"campaignId":")" + id + R"("})");
  ASSERT_EQ(draft.kind, Kind::kResult) << draft.json;
  // The clone reply matches the draft read back under the new id, so clone answers the draft form.
  EXPECT_EQ(clone.json, draft.json);

  const InvokeReply unconfirmed = call("delete_campaign", R"({"campaignId":"p"})");
  // Leaving out confirmed fails argument decoding before the command runs, which gives a dispatch
  // failure rather than a coded command error.
  EXPECT_EQ(unconfirmed.kind, Kind::kDispatchFailure) << unconfirmed.json;  // `confirmed` is required
  const InvokeReply deleted = call("delete_campaign", R"({"campaignId":"p","confirmed":true})");
  ASSERT_EQ(deleted.kind, Kind::kResult) << deleted.json;
  EXPECT_EQ(deleted.json, "null");
  // Deleting the campaign also removed job-p, the only job row seeded.
  EXPECT_EQ(count("SELECT count(*) FROM campaigns WHERE id = 'p'") + count("SELECT count(*) FROM jobs"), 0);
}

}  // namespace
}  // namespace lumapost
