// The recipient counts the campaign list and summary show are kept as recipients change, not
// counted on each read: at every step of a campaign's life they must equal a count of its rows.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "application/app_state.h"
#include "application/campaigns/campaign_summary.h"
#include "application/campaigns/control/campaign_control.h"
#include "application/campaigns/sending/send_runner.h"
#include "fakes/scripted_transport.h"
#include "support/expected_matchers.h"
#include "support/test_app.h"

namespace lumapost::testing {
namespace {

using Kind = JobOutcome::Kind;

// A running campaign "c1" of a connected account on the scripted transport, its running job, six
// pending recipients r1-r6 and one excluded at the snapshot (r7).
class CampaignRecipientCounts : public TestAppFixture {
 protected:
  CampaignRecipientCounts() {
    // Registers the fake under "scripted", the transport_type given to account-1, so every send
    // for c1 goes to transport_.
    state_.transports["scripted"] = transport_;
    exec("INSERT INTO messaging_accounts (id, workspace_id, display_name, transport_type, connection_state, "
         "created_at, updated_at) VALUES ('account-1', 'local', 'Line', 'scripted', 'connected', 1, 1)");
    exec("INSERT INTO jobs (id, workspace_id, job_type, status, payload_json, attempt_count, max_attempts, "
         "lease_owner, lease_until, created_at, updated_at) VALUES ('job-c1', 'local', 'campaign_send', 'running', "
         "'{\"campaignId\":\"c1\"}', 1, 5, 'worker-test', 1, 1, 1)");
    exec("INSERT INTO campaigns (id, workspace_id, account_id, name, status, created_at, updated_at, job_id, "
         "delivery_mode, message_body, unknown_consent_policy) VALUES ('c1', 'local', 'account-1', 'Spring', "
         "'running', 1, 1, 'job-c1', 'session_text', 'Hello', 'warn')");
    // Destinations run from +60111 to +60117; only r7 is excluded, so the test starts at 7|0|0.
    for (int i = 1; i <= 7; ++i) {
      const std::string n = std::to_string(i);
      exec("INSERT INTO campaign_recipients (id, campaign_id, destination_normalized, rendered_body, "
           "consent_snapshot, status) VALUES ('r" + n + "', 'c1', '+6011" + n + "', 'Hi', 'opted_in', '" +
           (i == 7 ? "excluded" : "pending") + "')");
    }
  }

  // Runs the send job once, with the same payload the job row stores.
  JobOutcome run() { return campaigns::run_campaign_send_job(state_, "job-c1", R"({"campaignId":"c1"})"); }

  Status control(const std::string& action) {
    // On success the summary is dropped and only an empty Status is returned; on failure its error
    // is passed on.
    auto summary = campaigns::apply_campaign_action(state_, {"c1", action, true});
    if (!summary) return fail(std::move(summary).error());
    return {};
  }

  // The summary's total|accepted|failed, after checking it against a count of the rows.
  std::string shown_counts() {
    // Failed and ambiguous rows count together as failed. coalesce turns the NULL that sum gives
    // over no rows into 0, which keeps the || concatenation from becoming NULL.
    const std::string counted = text(
        "SELECT count(*) || '|' || coalesce(sum(status = 'acknowledged'), 0) || '|' || "
        "coalesce(sum(status IN ('failed', 'ambiguous')), 0) FROM campaign_recipients WHERE campaign_id = 'c1'");
    auto summary = campaigns::load_campaign_summary(state_, "c1");
    // A fixed marker that never matches an expected count, so a summary that fails to load still
    // fails the test.
    if (!summary) return "no summary";
    const std::string shown = std::to_string(summary->total_recipients) + "|" + std::to_string(summary->accepted) +
                              "|" + std::to_string(summary->failed);
    // Because the comparison happens here, the calls whose result is ignored later still check the
    // counts.
    EXPECT_EQ(shown, counted);
    return shown;
  }

  // One fake serves every step: send_answers is consumed in order, and on_send sees a call number
  // that, as the later steps use it, keeps counting across runs.
  std::shared_ptr<ScriptedTransport> transport_ = std::make_shared<ScriptedTransport>();
};

TEST_F(CampaignRecipientCounts, EqualTheRowCountsThroughSendsPausesRecoveryResumeRestartAndCancel) {
  EXPECT_EQ(shown_counts(), "7|0|0");
  {
    SCOPED_TRACE("every kind of answer, the run ending on a rate limit");
    transport_->send_answers.push_back(OutboundSendReceipt{"wamid.1", false});
    transport_->send_answers.push_back(fail(AppError::network("reset")));
    transport_->send_answers.push_back(fail(AppError::transport_unavailable("META_REQUEST_REJECTED")));
    transport_->send_answers.push_back(fail(AppError::rate_limited("429")));
    // The four answers give one acceptance and two failures; the rate-limited recipient is not
    // counted as failed, and the run ends as kFailed.
    EXPECT_EQ(run().kind, Kind::kFailed);
    EXPECT_EQ(shown_counts(), "7|1|2");
  }
  {
    SCOPED_TRACE("a pause requested during a send");
    transport_->on_send = [&](const OutboundCampaignMessage&, int call) {
      // The pause arrives mid-send; that send is still counted, taking accepted from 1 to 2.
      if (call == 5) {
        EXPECT_THAT(control("pause"), IsOk());
      }
    };
    EXPECT_EQ(run(), JobOutcome::paused());
    EXPECT_EQ(shown_counts(), "7|2|2");
  }
  {
    SCOPED_TRACE("recovery of a recipient an interrupted run left sending");
    // Writing the row directly gives the state an interrupted run leaves behind. A sending row is
    // in neither count, so the counts stay at 7|2|2 until recovery turns it into a failure.
    exec("UPDATE campaign_recipients SET status = 'sending' WHERE id = 'r5'");
    EXPECT_EQ(shown_counts(), "7|2|2");
    ASSERT_THAT(campaigns::recover_interrupted_campaign_sends(state_), IsOk());
    EXPECT_EQ(shown_counts(), "7|2|3");
  }
  {
    SCOPED_TRACE("resumed and run to the end, an authentication pause on the way");
    ASSERT_THAT(control("resume"), IsOk());
    transport_->on_send = nullptr;
    transport_->send_answers.push_back(fail(AppError::authentication_required("expired")));
    EXPECT_EQ(run(), JobOutcome::paused());
    // The authentication pause leaves the counts alone; the resumed run adds one acceptance.
    EXPECT_EQ(shown_counts(), "7|2|3");
    ASSERT_THAT(control("resume"), IsOk());
    EXPECT_EQ(run(), JobOutcome::completed());
    EXPECT_EQ(shown_counts(), "7|3|3");
  }
  {
    SCOPED_TRACE("restarted, then cancelled during a send of the new run");
    // Restart is applied only after the job row is marked completed. Afterwards the counts start
    // again from 0, with the total matching every recipient row in the table.
    exec("UPDATE jobs SET status = 'completed'");
    ASSERT_THAT(control("restart"), IsOk());
    EXPECT_EQ(shown_counts(), text("SELECT count(*) FROM campaign_recipients") + "|0|0");
    // Puts the job back as running under the test worker's lease, so the restarted run can be
    // executed.
    exec("UPDATE jobs SET status = 'running', lease_owner = 'worker-test', lease_until = 1");
    transport_->on_send = [&](const OutboundCampaignMessage&, int call) {
      // Call numbers continue from the earlier runs, so call 8 falls in the restarted run.
      if (call == 8) {
        EXPECT_THAT(control("cancel"), IsOk());
      }
    };
    EXPECT_EQ(run(), JobOutcome::cancelled());
    // The return value is not needed; the comparison inside shown_counts is the check.
    shown_counts();
  }
  {
    SCOPED_TRACE("recipients removed");
    // Deleting rows directly must also lower the kept counts.
    exec("DELETE FROM campaign_recipients WHERE id IN ('r1', 'r7')");
    shown_counts();
    exec("DELETE FROM campaigns WHERE id = 'c1'");
    // Deleting the campaign must also delete its row in campaign_recipient_counts, the table that
    // holds the kept counts.
    EXPECT_EQ(count("SELECT count(*) FROM campaign_recipient_counts"), 0);
  }
}

}  // namespace
}  // namespace lumapost::testing
