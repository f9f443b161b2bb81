// `control_campaign` through the channel, over the real migrated database.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "commands/invoke.h"
#include "support/seed_rows.h"
#include "support/test_app.h"

namespace lumapost {
namespace {

using Kind = InvokeReply::Kind;

// Runs control_campaign through invoke_command against a test app whose database holds one
// account, one pending campaign_send job and campaign c1 in scheduled status tied to that job.
// Each test gets a fresh fixture, so the pause in the first test does not carry into the refusal
// cases of the second. The tests check the reply kind, the exact reply JSON and the rows left in
// the jobs and campaigns tables.
class ControlCampaignCommand : public ::testing::Test {
 protected:
  ControlCampaignCommand() {
    t_.exec(testing::seed_account_sql());
    // The job goes in before the campaign so that the campaign seeded next can name job-c1 as its
    // job.
    t_.exec("INSERT INTO jobs (id, workspace_id, job_type, status, payload_json, created_at, updated_at) VALUES "
            "('job-c1', 'local', 'campaign_send', 'pending', '{\"campaignId\":\"c1\"}', 1, 1)");
    t_.exec(testing::seed_campaign_sql("c1", "scheduled", "job-c1"));
  }

  InvokeReply call(const std::string& input) {
    // The input text is placed raw under the "input" member, so it must already be valid JSON.
    return invoke_command(CommandEnv{t_.state.get(), nullptr, nullptr, true}, "control_campaign",
                          R"({"input":)" + input + "}");
  }

  testing::TestApp t_;
};

TEST_F(ControlCampaignCommand, AnswersTheSummaryAfterTheAction) {
  const InvokeReply reply = call(R"({"campaignId":"c1","action":"pause"})");
  ASSERT_EQ(reply.kind, Kind::kResult) << reply.json;
  const auto summary = nlohmann::json::parse(reply.json);
  EXPECT_EQ(summary["id"], "c1");
  EXPECT_EQ(summary["status"], "paused");
  EXPECT_EQ(summary["jobId"], "job-c1");
  // Pausing the campaign also moves its job, the only job row, from pending to paused.
  EXPECT_EQ(t_.text("SELECT status FROM jobs"), "paused");
}

TEST_F(ControlCampaignCommand, ErrorsReachTheChannelCoded) {
  const struct {
    const char* input;
    const char* json;
  } cases[] = {
      {R"({"campaignId":"c1","action":"Pause"})",
       R"({"code":"VALIDATION_ERROR","messageKey":"errors.validation","retryable":false,)"
       R"("detailSafe":"unsupported campaign action"})"},
      {R"({"campaignId":"c1","action":"restart","confirmed":false})",
       R"({"code":"VALIDATION_ERROR","messageKey":"errors.validation","retryable":false,)"
       R"("detailSafe":"campaign restart requires confirmation"})"},
      {R"({"campaignId":"c1","action":"resume"})",
       R"({"code":"CONFLICT","messageKey":"errors.conflict","retryable":false,)"
       R"("detailSafe":"campaign action is invalid for its current status"})"},
      {R"({"campaignId":"nope","action":"cancel"})",
       R"({"code":"NOT_FOUND","messageKey":"errors.notFound","retryable":false,"detailSafe":null})"},
  };
  for (const auto& c : cases) {
    const InvokeReply reply = call(c.input);
    EXPECT_EQ(reply.kind, Kind::kCommandError) << c.input;
    // The whole reply text is compared, so member order and the null detailSafe of the not-found
    // case are part of the contract.
    EXPECT_EQ(reply.json, c.json) << c.input;
  }
  // None of the four refusals changed the campaign, which stays scheduled.
  EXPECT_EQ(t_.text("SELECT status FROM campaigns"), "scheduled");
}

}  // namespace
}  // namespace lumapost
