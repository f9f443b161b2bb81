// The runner over a campaign composed and finalised through the real path rather than seeded
// rows: what finalisation froze is what goes out, in snapshot order, once each.
#include <string>

#include <gtest/gtest.h>

#include "application/app_state.h"
#include "application/background/job_claim.h"
#include "application/campaigns/finalize/campaign_finalization.h"
#include "application/campaigns/sending/send_runner.h"
#include "fakes/scripted_transport.h"
#include "support/campaign_drafts.h"
#include "support/expected_matchers.h"
#include "support/seed_rows.h"
#include "support/test_app.h"

namespace lumapost::testing {
namespace {

class FinalizedCampaignSend : public TestAppFixture {
 protected:
  void SetUp() override {
    // The seeded account and the transport registered under "meta_cloud" are all that finalisation
    // and sending need here. Each test adds its own contacts.
    exec(seed_account_sql("account-1"));
    state_.transports.emplace("meta_cloud", transport_);
  }

  // An opted-in contact `id` whose primary phone is `phone`.
  void add_contact(const std::string& id, const std::string& phone) {
    // Builds the contact, its consent and a primary phone identifier in one SQL batch. Ids are
    // pasted into the SQL text, and the identifier id is "p" plus the contact id.
    exec(seed_contact_sql(id) + "UPDATE contacts SET consent_state = 'opted_in' WHERE id = '" + id + "';" +
         "INSERT INTO contact_identifiers (id, contact_id, identifier_type, raw_value, normalized_value, is_primary, "
         "created_at) VALUES ('p" + id + "', '" + id + "', 'phone', 'x', '" + phone + "', 1, 1)");
  }

  // Shared with the app state in SetUp, so the test can read what was sent after the job runs.
  std::shared_ptr<ScriptedTransport> transport_ = std::make_shared<ScriptedTransport>();
};

TEST_F(FinalizedCampaignSend, SendsTheFrozenSnapshotInOrderOnceEach) {
  // Selected out of order, with one contact repeating an earlier phone.
  const std::pair<const char*, const char*> contacts[] = {
      {"c3", "+60133333333"}, {"c1", "+60111111111"}, {"c2", "+60122222222"}, {"c4", "+60111111111"}};
  campaigns::FinalizeCampaignInput input;
  input.safety_acknowledged = true;
  input.draft = session_text_draft({.source_type = "selected_contacts"});
  campaigns::CampaignDraftInput& draft = input.draft;
  for (const auto& [id, phone] : contacts) {
    add_contact(id, phone);
    draft.source.contact_ids.emplace_back(id);
  }
  ASSERT_THAT(campaigns::finalize_campaign_snapshot(state_, input), IsOk());
  // Ordering by recipient id gives the snapshot order, which is the order the runner sends in.
  const std::string frozen = text(
      "SELECT group_concat(destination_normalized || '|' || rendered_body, ';') FROM "
      "(SELECT * FROM campaign_recipients WHERE status = 'pending' ORDER BY id)");
  ASSERT_EQ(frozen, "+60111111111|Hi Contact c1;+60122222222|Hi Contact c2;+60133333333|Hi Contact c3");
  // Changes after finalisation reach neither the bodies nor the audience.
  exec("UPDATE contacts SET display_name = 'Renamed'");
  add_contact("c5", "+60155555555");

  // Finalisation is expected to have queued the send job, so the first claim returns it.
  auto job = claim_next_job(state_, "worker-test", clock_->now_ms());
  ASSERT_THAT(job, IsOk());
  ASSERT_TRUE(job->has_value());
  EXPECT_EQ(campaigns::run_campaign_send_job(state_, (*job)->id, (*job)->payload_json), JobOutcome::completed());

  std::string sent;
  for (const OutboundCampaignMessage& message : transport_->sent) {
    if (!sent.empty()) sent += ';';
    sent += message.destination + '|' + message.body;
  }
  // The destinations and bodies sent match what was frozen, in the same order. The later rename
  // and the new contact c5 are absent.
  EXPECT_EQ(sent, frozen);
  EXPECT_EQ(text("SELECT group_concat(status || '|' || attempt_count, ';') FROM "
                 "(SELECT * FROM campaign_recipients ORDER BY id)"),
            "acknowledged|1;acknowledged|1;acknowledged|1");
  // Each recipient got exactly one attempt, and that attempt was numbered 1.
  EXPECT_EQ(count("SELECT count(DISTINCT recipient_id) FROM campaign_attempts WHERE attempt_number = 1"), 3);
  EXPECT_EQ(count("SELECT count(*) FROM campaign_attempts"), 3);
  // The job's progress counts the three snapshot recipients.
  EXPECT_EQ(text("SELECT c.status || '|' || j.progress_current FROM campaigns c JOIN jobs j ON j.id = c.job_id"),
            "completed|3");
  EXPECT_EQ(count("SELECT count(*) FROM campaign_run_reports WHERE status = 'completed' AND acknowledged = 3"), 1);
}

}  // namespace
}  // namespace lumapost::testing
