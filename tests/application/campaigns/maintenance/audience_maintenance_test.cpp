// Upkeep of a paused campaign's snapshot over the real migrated database: one paused tag
// campaign holding a recipient in every status serves the refresh, and its unsent rows the
// removal.
#include "application/campaigns/maintenance/audience_maintenance.h"

#include <gtest/gtest.h>

#include <string>

#include "application/campaigns/drafts/draft_store.h"
#include "support/campaign_drafts.h"
#include "support/expected_matchers.h"
#include "support/seed_rows.h"
#include "support/test_app.h"

namespace lumapost::campaigns {
namespace {

using testing::IsError;
using testing::IsErrorKind;
using testing::IsOk;

// Timestamps written during a test come from the fake clock, which no test here advances.
constexpr std::int64_t kNow = testing::FakeClock::kDefaultStartMs;

// Each test works on a tag-sourced draft that is forced into the paused state and linked to job
// "job-p", which is paused at progress 5 of 9 with updated_at 1.
class PausedCampaignAudience : public testing::TestAppFixture {
 protected:
  void SetUp() override {
    exec(testing::seed_account_sql("account-1") +
         "INSERT INTO tags (id, workspace_id, name, created_at) VALUES ('tag-1', 'local', 'VIP', 1);");
    CampaignDraftInput draft = testing::session_text_draft({.name = "Paused", .source_type = "tag"});
    draft.source.entity_id = "tag-1";
    const auto saved = persist_campaign_draft(state_, draft, false);
    ASSERT_THAT(saved, IsOk());
    id_ = saved->id;
    exec("INSERT INTO jobs (id, workspace_id, job_type, status, payload_json, progress_total, progress_current, "
         "created_at, updated_at) VALUES ('job-p', 'local', 'campaign_send', 'paused', '{}', 9, 5, 1, 1);"
         "UPDATE campaigns SET status = 'paused', job_id = 'job-p', updated_at = 1 WHERE id = '" + id_ + "'");
  }

  // A tagged, opted-in contact with phone `phone`.
  void tagged_contact(const std::string& contact, const std::string& phone, const std::string& consent = "opted_in") {
    // Tags the contact with tag-1 and sets its consent; an empty phone skips the identifier
    // insert, leaving the contact with no destination.
    exec(testing::seed_contact_sql(contact) + "UPDATE contacts SET consent_state = '" + consent + "' WHERE id = '" +
         contact + "';" + "INSERT INTO contact_tags (contact_id, tag_id, created_at) VALUES ('" + contact +
         "', 'tag-1', 1);");
    if (phone.empty()) return;
    exec("INSERT INTO contact_identifiers (id, contact_id, identifier_type, raw_value, normalized_value, is_primary, "
         "created_at) VALUES ('p" + contact + "', '" + contact + "', 'phone', 'x', '" + phone + "', 1, 1)");
  }

  void recipient(const std::string& rid, const std::string& contact, const std::string& phone,
                 const std::string& status, int attempts = 0) {
    // Recipient rows are inserted directly with the body "old body", so assertions can tell rows
    // kept by a refresh from rows it rebuilt.
    exec("INSERT INTO campaign_recipients (id, campaign_id, contact_id, destination_normalized, consent_snapshot, "
         "status, attempt_count, rendered_body) VALUES ('" + rid + "', '" + id_ + "', " + testing::quoted_or_null(contact) +
         ", '" + phone +
         "', 'opted_in', '" + status + "', " + std::to_string(attempts) + ", 'old body')");
  }

  // Every snapshot row: "contact:status:attempts" for recipients and "reason:destination" for
  // exclusions, sorted.
  std::string snapshot() {
    // ORDER BY 1 sorts the combined lines as text, so "c11:" sorts before "c1:" because '1'
    // precedes ':'; a missing exclusion destination shows as "NULL".
    return text("SELECT group_concat(line, ',') FROM (SELECT contact_id || ':' || status || ':' || attempt_count AS "
                "line FROM campaign_recipients WHERE campaign_id = '" + id_ + "' UNION ALL SELECT reason || ':' || "
                "ifnull(destination_normalized, 'NULL') FROM campaign_snapshot_exclusions WHERE campaign_id = '" +
                id_ + "' ORDER BY 1)");
  }

  // One recipient per case of the removal, and a pending one of another paused campaign.
  void add_removal_rows() {
    // Only r1 is pending with zero attempts; r2 to r6 each fail one condition by attempt count or
    // status.
    recipient("r1", "", "+60111111101", "pending");
    recipient("r2", "", "+60111111102", "pending", 1);
    recipient("r3", "", "+60111111103", "acknowledged", 1);
    recipient("r4", "", "+60111111104", "failed", 1);
    recipient("r5", "", "+60111111105", "ambiguous", 1);
    recipient("r6", "", "+60111111106", "excluded");
    // The other campaign's pending recipient checks that removal is scoped to the named campaign.
    exec(testing::seed_campaign_sql("other", "paused") +
         testing::seed_recipient_sql("r-other", "other", "pending"));
  }

  std::string id_;
};

// The seed the refresh table runs on; each contact stands for one case.
//   c1 acknowledged        kept, and c9 repeating its phone gets nothing either
//   c2 failed, c3 ambiguous, c8 sending   kept, no new row
//   c4 pending, 2 attempts returns fresh with no attempts
//   c5 pending, now opted out             becomes an opted_out exclusion
//   c6 excluded at send time, now passes  returns as pending
//   c7 newly tagged                       new pending recipient
//   c0 tagged without a phone             invalid exclusion with no destination
//   c11 acknowledged, no longer tagged    kept
TEST_F(PausedCampaignAudience, RefreshRebuildsOnlyTheUnsentPart) {
  tagged_contact("c1", "+60111111101");
  tagged_contact("c2", "+60111111102");
  tagged_contact("c3", "+60111111103");
  tagged_contact("c4", "+60111111104");
  tagged_contact("c5", "+60111111105", "opted_out");
  tagged_contact("c6", "+60111111106");
  tagged_contact("c7", "+60111111107");
  tagged_contact("c8", "+60111111108");
  // c9 shares c1's phone, which is already held by an acknowledged recipient.
  tagged_contact("c9", "+60111111101");
  tagged_contact("c0", "");
  // c11 is seeded without tag-1, so the tag source no longer selects it.
  exec(testing::seed_contact_sql("c11"));
  recipient("r1", "c1", "+60111111101", "acknowledged", 1);
  recipient("r2", "c2", "+60111111102", "failed", 1);
  recipient("r3", "c3", "+60111111103", "ambiguous", 1);
  recipient("r4", "c4", "+60111111104", "pending", 2);
  recipient("r5", "c5", "+60111111105", "pending");
  recipient("r6", "c6", "+60111111106", "excluded");
  recipient("r8", "c8", "+60111111108", "sending", 1);
  recipient("r11", "c11", "+60111111111", "acknowledged", 1);
  // Attempts a1 and a2 belong to r4, which the refresh rebuilds; a3 belongs to a kept recipient.
  // The old duplicate exclusion should be discarded.
  exec("INSERT INTO campaign_attempts (id, recipient_id, idempotency_key, attempt_number, outcome, attempted_at) VALUES "
       "('a1', 'r4', 'campaign:r4:1', 1, 'failed', 5), ('a2', 'r4', 'campaign:r4:2', 2, 'failed', 6), "
       "('a3', 'r1', 'campaign:r1:1', 1, 'acknowledged', 5);"
       "INSERT INTO campaign_snapshot_exclusions (id, campaign_id, destination_normalized, display_name, reason, "
       "created_at) VALUES ('x1', '" + id_ + "', '+60199999999', 'Old', 'duplicate', 1)");

  const auto report = refresh_campaign_audience(state_, id_);
  ASSERT_THAT(report, IsOk());

  // c9 gets neither a recipient nor a duplicate exclusion, and the old "duplicate" exclusion is
  // gone because exclusions are rebuilt from scratch.
  EXPECT_EQ(snapshot(),
            "c11:acknowledged:1,c1:acknowledged:1,c2:failed:1,c3:ambiguous:1,c4:pending:0,c6:pending:0,"
            "c7:pending:0,c8:sending:1,invalid:NULL,opted_out:+60111111105");
  // The rebuilt recipient's attempt history is deleted with it; only the acknowledged recipient's
  // attempt survives.
  EXPECT_EQ(text("SELECT group_concat(id) FROM (SELECT id FROM campaign_attempts ORDER BY id)"), "a3");
  // c4 and c6 come back under new row ids, and c5 becomes an exclusion, so the old r4, r5 and r6
  // ids no longer exist.
  EXPECT_EQ(text("SELECT count(*) FROM campaign_recipients WHERE id IN ('r4', 'r5', 'r6')"), "0");
  EXPECT_EQ(text("SELECT rendered_body || '|' || consent_snapshot || '|' || snapshot_at || '|' || "
                 "json_extract(resolved_variables_json, '$.phone') FROM campaign_recipients WHERE contact_id = 'c7'"),
            "Hi Contact c7|opted_in|" + std::to_string(kNow) + "|+60111111107");
  // Kept rows are not re-rendered.
  EXPECT_EQ(text("SELECT rendered_body FROM campaign_recipients WHERE id = 'r1'"), "old body");
  // progress_total becomes 8, the recipient rows after refresh, while progress_current 5 and the
  // paused status are left alone.
  EXPECT_EQ(text("SELECT progress_total || '/' || progress_current || '/' || status || '/' || updated_at FROM jobs"),
            "8/5/paused/" + std::to_string(kNow));
  EXPECT_EQ(text("SELECT status || '/' || updated_at FROM campaigns WHERE id = '" + id_ + "'"),
            "paused/" + std::to_string(kNow));
  EXPECT_EQ(text("SELECT group_concat(event_type || ':' || summary_json) FROM campaign_events"),
            "campaign.audience_refreshed:{}");
  EXPECT_EQ(count("SELECT count(*) FROM audit_events WHERE event_type = 'campaign.audience_refreshed' AND "
                  "entity_id = '" + id_ + "'"),
            1);

  EXPECT_EQ(report->page, 1);
  EXPECT_EQ(report->page_size, 100);
  EXPECT_EQ(report->recipient_total, 8);
  ASSERT_FALSE(report->recipients.empty());
  // The report lists recipients in its own order, which differs from the sorted snapshot string.
  EXPECT_EQ(report->recipients.front().status, "failed");  // the report's own order
}

TEST_F(PausedCampaignAudience, ACampaignWithoutAJobRefreshesWithoutTouchingJobs) {
  tagged_contact("c1", "+60111111101");
  exec("UPDATE campaigns SET job_id = NULL WHERE id = '" + id_ + "'");
  ASSERT_THAT(refresh_campaign_audience(state_, id_), IsOk());
  EXPECT_EQ(snapshot(), "c1:pending:0");
  // With no linked job, job-p keeps its seeded total of 9 and updated_at of 1.
  EXPECT_EQ(text("SELECT progress_total || '/' || updated_at FROM jobs"), "9/1");
}

TEST_F(PausedCampaignAudience, OnlyAPausedCampaignIsChanged) {
  tagged_contact("c1", "+60111111101");
  recipient("r5", "c1", "+60111111101", "pending");
  const std::string before = snapshot();
  // Every non-paused status is refused by both operations, with no change to the snapshot.
  for (const char* status : {"draft", "scheduled", "running", "completed", "failed", "cancelled"}) {
    SCOPED_TRACE(status);
    exec(std::string("UPDATE campaigns SET status = '") + status + "' WHERE id = '" + id_ + "'");
    EXPECT_THAT(refresh_campaign_audience(state_, id_),
                IsError(ErrorKind::kConflict, "only a paused campaign audience can be refreshed"));
    EXPECT_THAT(remove_campaign_recipient(state_, id_, "r5"),
                IsError(ErrorKind::kConflict, "recipients can only be removed while the campaign is paused"));
    EXPECT_EQ(snapshot(), before);
  }
  // Job progress and timestamp are untouched by all twelve refusals.
  EXPECT_EQ(text("SELECT progress_total || '/' || progress_current || '/' || updated_at FROM jobs"), "9/5/1");
  // Only the draft save from SetUp is audited; refusals write no audit rows.
  EXPECT_EQ(count("SELECT count(*) FROM audit_events WHERE entity_id = '" + id_ +
                  "' AND event_type <> 'campaign.draft_saved'"),
            0);
  // A whitespace-only id is a validation error, while an unknown id is reported as not found.
  EXPECT_THAT(refresh_campaign_audience(state_, "  "), IsError(ErrorKind::kValidation, "a campaign is required"));
  EXPECT_THAT(refresh_campaign_audience(state_, "missing"), IsErrorKind(ErrorKind::kNotFound));
}

TEST_F(PausedCampaignAudience, RemovesOnlyAnUnattemptedPendingRecipient) {
  add_removal_rows();
  EXPECT_THAT(remove_campaign_recipient(state_, " ", "r1"),
              IsError(ErrorKind::kValidation, "a campaign recipient is required"));
  EXPECT_THAT(remove_campaign_recipient(state_, id_, "\t"),
              IsError(ErrorKind::kValidation, "a campaign recipient is required"));
  EXPECT_THAT(remove_campaign_recipient(state_, "missing", "r1"), IsErrorKind(ErrorKind::kNotFound));
  // The same conflict is returned for attempted, sent, failed, ambiguous or excluded rows, another
  // campaign's row, and an id that does not exist.
  for (const char* rid : {"r2", "r3", "r4", "r5", "r6", "r-other", "nope"}) {
    SCOPED_TRACE(rid);
    EXPECT_THAT(remove_campaign_recipient(state_, id_, rid),
                IsError(ErrorKind::kConflict, "only an unsent campaign recipient can be removed"));
  }
  // Six rows of this campaign plus the other campaign's row remain after all refusals.
  EXPECT_EQ(count("SELECT count(*) FROM campaign_recipients"), 7);

  const auto report = remove_campaign_recipient(state_, id_, "r1");
  ASSERT_THAT(report, IsOk());
  // Removing r1 leaves r2 to r6, so the total counts the excluded row too.
  EXPECT_EQ(report->recipient_total, 5);
  EXPECT_EQ(report->page_size, 100);
  // progress_total drops to 5 and the job is touched, but progress_current stays 5.
  EXPECT_EQ(text("SELECT progress_total || '/' || progress_current || '/' || updated_at FROM jobs"),
            "5/5/" + std::to_string(kNow));
  // Unlike a refresh, removal leaves the campaign's updated_at and events alone and writes only an
  // audit row.
  EXPECT_EQ(text("SELECT updated_at FROM campaigns WHERE id = '" + id_ + "'"), "1");
  EXPECT_EQ(count("SELECT count(*) FROM campaign_events"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM audit_events WHERE event_type = 'campaign.recipient_removed' AND "
                  "entity_id = '" + id_ + "'"),
            1);
  // Once removed, r1 no longer exists and repeating the removal hits the same conflict as any
  // unknown id.
  EXPECT_THAT(remove_campaign_recipient(state_, id_, "r1"),
              IsError(ErrorKind::kConflict, "only an unsent campaign recipient can be removed"));
}

}  // namespace
}  // namespace lumapost::campaigns
