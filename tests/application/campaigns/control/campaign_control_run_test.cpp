// Campaign control against the real runner and worker tick: a pause that lands while the last
// recipient is being sent, then a resume.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "application/app_state.h"
#include "application/background/job_handler_registry.h"
#include "application/background/worker_tick.h"
#include "application/campaigns/control/campaign_control.h"
#include "application/campaigns/sending/send_runner.h"
#include "fakes/scripted_transport.h"
#include "support/expected_matchers.h"
#include "support/test_app.h"

namespace lumapost::testing {
namespace {

// Routes the account's 'scripted' transport type to transport_ and sends "campaign_send" jobs
// through the real send job. It seeds one pending job for running campaign c1 and two pending
// opted-in recipients.
class CampaignControlRun : public TestAppFixture {
 protected:
  CampaignControlRun() {
    state_.transports["scripted"] = transport_;
    // The worker tick passes job_id and payload_json to this handler; the payload names campaign
    // c1.
    registry_.set_handler("campaign_send", [](AppState& app, const JobContext& job) {
      return campaigns::run_campaign_send_job(app, job.job_id, job.payload_json);
    });
    exec("INSERT INTO messaging_accounts (id, workspace_id, display_name, transport_type, connection_state, "
         "created_at, updated_at) VALUES ('account-1', 'local', 'Line', 'scripted', 'connected', 1, 1)");
    exec("INSERT INTO jobs (id, workspace_id, job_type, status, payload_json, scheduled_at, created_at, updated_at) "
         "VALUES ('job-c1', 'local', 'campaign_send', 'pending', '{\"campaignId\":\"c1\"}', 1, 1, 1)");
    exec("INSERT INTO campaigns (id, workspace_id, account_id, name, status, created_at, updated_at, job_id, "
         "delivery_mode, message_body) VALUES ('c1', 'local', 'account-1', 'Spring', 'running', 1, 1, 'job-c1', "
         "'session_text', 'Hello')");
    // Two passes build contacts k1 and k2 and recipients r1 and r2; for n "1" the destination is
    // "+6011" + "1" = "+60111".
    for (const std::string n : {"1", "2"}) {
      exec("INSERT INTO contacts (id, workspace_id, display_name, consent_state, created_at, updated_at) VALUES ('k" +
           n + "', 'local', 'Contact', 'opted_in', 1, 1)");
      exec("INSERT INTO campaign_recipients (id, campaign_id, contact_id, destination_normalized, rendered_body, "
           "consent_snapshot, status) VALUES ('r" + n + "', 'c1', 'k" + n + "', '+6011" + n +
           "', 'Hi', 'opted_in', 'pending')");
    }
  }

  // Drops the summary and keeps only success or the error. Confirmation stays false, which pause,
  // resume and cancel accept.
  Status control(const std::string& action) {
    auto summary = campaigns::apply_campaign_action(state_, {"c1", action, false});
    if (!summary) return fail(std::move(summary).error());
    return {};
  }

  // Reads "status|pause_requested", for example "paused|0".
  std::string job() { return text("SELECT status || '|' || pause_requested FROM jobs"); }

  std::shared_ptr<ScriptedTransport> transport_ = std::make_shared<ScriptedTransport>();
  JobHandlerRegistry registry_;
};

TEST_F(CampaignControlRun, APauseDuringTheLastSendThenAResumeCompletesTheRunOnce) {
  // on_send runs while a send is in flight, and call 2 is the second and last recipient, so the
  // pause lands mid-run.
  transport_->on_send = [&](const OutboundCampaignMessage&, int call) {
    if (call == 2) {
      EXPECT_THAT(control("pause"), IsOk());
    }
  };

  ASSERT_THAT(run_worker_tick(state_, registry_, "worker-test"), IsOk());
  // After the tick the job is paused with its request flag cleared, both recipients are
  // acknowledged, and there is no run report because the run has not finished.
  EXPECT_EQ(job(), "paused|0");
  EXPECT_EQ(text("SELECT status FROM campaigns"), "paused");
  EXPECT_EQ(count("SELECT count(*) FROM campaign_run_reports"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM campaign_recipients WHERE status = 'acknowledged'"), 2);

  // The second tick must not resend: sent stays at 2, and exactly one report, "completed|2", is
  // written.
  ASSERT_THAT(control("resume"), IsOk());
  ASSERT_THAT(run_worker_tick(state_, registry_, "worker-test"), IsOk());

  EXPECT_EQ(transport_->sent.size(), 2U);
  EXPECT_EQ(job(), "completed|0");
  EXPECT_EQ(text("SELECT status FROM campaigns"), "completed");
  EXPECT_EQ(text("SELECT status || '|' || acknowledged FROM campaign_run_reports"), "completed|2");
}

TEST_F(CampaignControlRun, ACancelDuringASendEndsCampaignAndJobCancelledWithoutAReport) {
  // The cancel arrives during the first send; the tick itself still succeeds.
  transport_->on_send = [&](const OutboundCampaignMessage&, int call) {
    if (call == 1) {
      EXPECT_THAT(control("cancel"), IsOk());
    }
  };

  ASSERT_THAT(run_worker_tick(state_, registry_, "worker-test"), IsOk());

  // Only r1 is sent; r2 stays pending, the campaign gets completed_at, and no run report is
  // written.
  EXPECT_EQ(transport_->sent.size(), 1U);
  EXPECT_EQ(text("SELECT status FROM jobs"), "cancelled");
  EXPECT_EQ(text("SELECT status || '|' || (completed_at IS NOT NULL) FROM campaigns"), "cancelled|1");
  EXPECT_EQ(text("SELECT group_concat(status, ',') FROM (SELECT status FROM campaign_recipients ORDER BY id)"),
            "acknowledged,pending");
  EXPECT_EQ(count("SELECT count(*) FROM campaign_run_reports"), 0);
}

}  // namespace
}  // namespace lumapost::testing
