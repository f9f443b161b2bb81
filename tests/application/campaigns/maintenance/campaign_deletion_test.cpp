// Deleting campaigns over the real migrated schema: the refusals in their order, a paused
// weighted campaign with every kind of row hanging on it, and which job states block.
#include "application/campaigns/maintenance/campaign_deletion.h"

#include <gtest/gtest.h>

#include <string>

#include "application/campaigns/campaign_run_rows.h"
#include "support/expected_matchers.h"

namespace lumapost::campaigns {
namespace {

using testing::IsError;
using testing::IsErrorKind;
using testing::IsOk;

class CampaignDeletion : public testing::CampaignRunRows {
 protected:
  // Parses the single text result of a count query as a number.
  std::int64_t count(const std::string& sql) { return std::stoll(text(sql)); }

  // Campaign "w": weighted, paused, with two variants that its recipients point at, an attempt,
  // an exclusion, an event, a run report, a notification, an earlier audit row, and its job with
  // an attempt and a checkpoint. An occasion run links to it.
  void seed_weighted_paused() {
    // add_campaign also creates job-w, which the UPDATE below pauses.
    add_campaign("w", {.status = "paused"});
    // The job is paused and its lease cleared so deletion does not treat it as running.
    exec("UPDATE jobs SET status = 'paused', lease_owner = NULL, lease_until = NULL WHERE id = 'job-w';"
         "UPDATE campaigns SET variant_mode = 'weighted' WHERE id = 'w';"
         "INSERT INTO campaign_variants (id, campaign_id, name, body, allocation, sort_order, created_at) VALUES "
         "('va', 'w', 'A', 'a', 50, 0, 1), ('vb', 'w', 'B', 'b', 50, 1, 1);"
         "INSERT INTO campaign_recipient_sources (id, campaign_id, source_type, source_definition_json, created_at) "
         "VALUES ('s-w', 'w', 'paste', '{}', 1);");
    // Recipients carry their variant from the start: the snapshot refuses a later change.
    exec("INSERT INTO campaign_recipients (id, campaign_id, destination_normalized, consent_snapshot, status, "
         "attempt_count, variant_id) VALUES ('r1', 'w', '+60100000001', 'opted_in', 'acknowledged', 1, 'va'), "
         "('r2', 'w', '+60100000002', 'opted_in', 'acknowledged', 1, 'vb'), "
         "('r3', 'w', '+60100000003', 'opted_in', 'pending', 0, 'va'), "
         "('r4', 'w', '+60100000004', 'opted_in', 'pending', 0, 'vb');"
         "INSERT INTO campaign_attempts (id, recipient_id, idempotency_key, attempt_number, outcome, attempted_at) "
         "VALUES ('a1', 'r1', 'campaign:r1:1', 1, 'acknowledged', 5);"
         "INSERT INTO campaign_snapshot_exclusions (id, campaign_id, destination_normalized, display_name, reason, "
         "created_at) VALUES ('x1', 'w', '+60199999999', 'X', 'duplicate', 1);"
         "INSERT INTO campaign_events (id, campaign_id, event_type, occurred_at) VALUES ('e1', 'w', 'campaign.pause', 5);"
         "INSERT INTO campaign_run_reports (id, campaign_id, run_number, status, completed_at) "
         "VALUES ('rr1', 'w', 1, 'completed', 4);"
         "INSERT INTO app_notifications (id, workspace_id, account_id, campaign_id, event_type, campaign_run_number, "
         "campaign_name, occurred_at) VALUES ('n1', 'local', 'account-1', 'w', 'campaign_started', 1, 'W', 3);"
         "INSERT INTO audit_events (id, workspace_id, event_type, entity_type, entity_id, actor_type, occurred_at, "
         "summary_json_redacted) VALUES ('au1', 'local', 'campaign.pause', 'campaign', 'w', 'local_user', 5, '{}');"
         "INSERT INTO job_attempts (id, job_id, attempt_number, started_at) VALUES ('ja1', 'job-w', 1, 2);"
         "INSERT INTO job_checkpoints (id, job_id, sequence, checkpoint_json, created_at) "
         "VALUES ('jc1', 'job-w', 1, '{}', 2);");
  }

  // Every row the campaign "w" seed wrote, across the tables deletion touches.
  std::string rows_of_w() {
    // Counts whole tables, not just w's rows, so rows of other campaigns show up too. The order is
    // campaigns, variants, sources, recipients, attempts, exclusions, events, run reports,
    // notifications, jobs, job attempts, checkpoints. Audit rows are left out because deletion
    // keeps them.
    return text("SELECT (SELECT count(*) FROM campaigns) || ',' || (SELECT count(*) FROM campaign_variants) || ',' || "
                "(SELECT count(*) FROM campaign_recipient_sources) || ',' || "
                "(SELECT count(*) FROM campaign_recipients) || ',' || (SELECT count(*) FROM campaign_attempts) || ',' "
                "|| (SELECT count(*) FROM campaign_snapshot_exclusions) || ',' || "
                "(SELECT count(*) FROM campaign_events) || ',' || (SELECT count(*) FROM campaign_run_reports) || ',' "
                "|| (SELECT count(*) FROM app_notifications) || ',' || (SELECT count(*) FROM jobs) || ',' || "
                "(SELECT count(*) FROM job_attempts) || ',' || (SELECT count(*) FROM job_checkpoints)");
  }
};

TEST_F(CampaignDeletion, RemovesAPausedWeightedCampaignWithEverythingOnItAndKeepsItsAudit) {
  seed_weighted_paused();
  // "other" has its own job and recipient, and both must survive the deletion of w.
  add_campaign("other", {.status = "paused"});
  exec("INSERT INTO campaign_recipients (id, campaign_id, destination_normalized, consent_snapshot, status) "
       "VALUES ('r-other', 'other', '+60100000009', 'opted_in', 'pending')");
  // Recipients are 5 (w's four plus r-other), and campaigns and jobs are 2 each.
  ASSERT_EQ(rows_of_w(), "2,2,1,5,1,1,1,1,1,2,1,1");

  ASSERT_THAT(delete_campaign_record(*db_, clock_, "w", true), IsOk());

  // Only other's campaign, recipient and job remain; every other table is empty.
  EXPECT_EQ(rows_of_w(), "1,0,0,1,0,0,0,0,0,1,0,0");
  EXPECT_EQ(text("SELECT id FROM jobs"), "job-other");
  // The earlier pause audit row stays. A "campaign.deleted" row with an empty summary and the
  // clock's time is added after it.
  EXPECT_EQ(text("SELECT group_concat(event_type || ':' || summary_json_redacted || ':' || actor_type || ':' || "
                 "occurred_at, ',') FROM (SELECT * FROM audit_events WHERE entity_id = 'w' ORDER BY occurred_at)"),
            "campaign.pause:{}:local_user:5,campaign.deleted:{}:local_user:" +
                std::to_string(testing::FakeClock::kDefaultStartMs));
  // A second delete finds nothing.
  EXPECT_THAT(delete_campaign_record(*db_, clock_, "w", true), IsErrorKind(ErrorKind::kNotFound));
}

TEST_F(CampaignDeletion, RefusalsComeInOrderAndChangeNothing) {
  seed_weighted_paused();
  add_campaign("busy", {.status = "running"});
  add_campaign("gone", {.status = "paused"});
  // "gone" is archived but its job is paused, so only the archive can cause its refusal.
  exec("UPDATE campaigns SET archived_at = 9 WHERE id = 'gone';"
       "UPDATE jobs SET status = 'paused', lease_owner = NULL, lease_until = NULL WHERE id = 'job-gone'");
  const std::string before = rows_of_w();
  // The order is confirmation first, then a blank id, then lookup, archive and a running job. An
  // unconfirmed missing id still gets the confirmation message. " w" is not found although w
  // exists, so the lookup uses the id untrimmed, while "   " counts as no id at all.
  const struct {
    const char* id;
    bool confirmed;
    ErrorKind kind;
    const char* detail;  // "" when only the kind is checked
  } cases[] = {
      {"missing", false, ErrorKind::kValidation, "campaign deletion requires confirmation"},
      {"   ", false, ErrorKind::kValidation, "campaign deletion requires confirmation"},
      {"   ", true, ErrorKind::kValidation, "a campaign is required"},
      {"missing", true, ErrorKind::kNotFound, ""},
      {" w", true, ErrorKind::kNotFound, ""},
      {"gone", true, ErrorKind::kNotFound, ""},
      {"busy", true, ErrorKind::kConflict, "wait for the campaign to pause before deleting it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + (c.confirmed ? " confirmed" : ""));
    const auto deleted = delete_campaign_record(*db_, clock_, c.id, c.confirmed);
    if (*c.detail == '\0') {
      EXPECT_THAT(deleted, IsErrorKind(c.kind));
    } else {
      EXPECT_THAT(deleted, IsError(c.kind, c.detail));
    }
    // Every refusal leaves all twelve counts as they were.
    EXPECT_EQ(rows_of_w(), before);
  }
  EXPECT_EQ(count("SELECT count(*) FROM audit_events WHERE event_type = 'campaign.deleted'"), 0);
  // No refusal leaves a transaction open.
  EXPECT_FALSE(db_->in_transaction());

  // Once the pause has taken effect the same call goes through.
  exec("UPDATE jobs SET status = 'paused', lease_owner = NULL, lease_until = NULL WHERE id = 'job-busy'");
  // The campaign row still says running; only the job's state decided the conflict.
  EXPECT_THAT(delete_campaign_record(*db_, clock_, "busy", true), IsOk());
}

// Only a running job blocks; the campaign's own status is not consulted.
TEST_F(CampaignDeletion, DeletesTheJobInEveryStateButRunning) {
  // Pending, paused and finished jobs all allow deletion, whatever the campaign's status.
  const struct {
    const char* campaign_status;
    const char* job_status;
  } cases[] = {{"running", "pending"}, {"scheduled", "pending"}, {"paused", "paused"},
               {"completed", "completed"}, {"failed", "failed"}, {"cancelled", "cancelled"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.campaign_status) + "/" + c.job_status);
    add_campaign("c", {.status = c.campaign_status});
    // The lease is cleared along with the status, so the job looks idle apart from its status.
    exec(std::string("UPDATE jobs SET status = '") + c.job_status +
         "', lease_owner = NULL, lease_until = NULL WHERE id = 'job-c'");
    EXPECT_THAT(delete_campaign_record(*db_, clock_, "c", true), IsOk());
    // Both tables are empty again after each deletion.
    EXPECT_EQ(count("SELECT count(*) FROM campaigns") + count("SELECT count(*) FROM jobs"), 0);
  }
}

TEST_F(CampaignDeletion, ADraftWithoutAJobLeavesOtherJobsAlone) {
  add_campaign("sending");
  // Seeds a draft campaign that has no job.
  exec(testing::seed_campaign_sql("draft", "draft"));
  ASSERT_THAT(delete_campaign_record(*db_, clock_, "draft", true), IsOk());
  // Campaign and job ids are merged and sorted: only "sending" and its job remain.
  EXPECT_EQ(text("SELECT group_concat(id) FROM (SELECT id FROM campaigns UNION ALL SELECT id FROM jobs ORDER BY 1)"),
            "job-sending,sending");
}

}  // namespace
}  // namespace lumapost::campaigns
