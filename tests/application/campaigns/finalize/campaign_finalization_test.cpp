// Finalisation over the real migrated database with a scripted transport: the checks in order,
// the snapshot, the job insert and re-arm, and the campaign claimed under its feet.
#include "application/campaigns/finalize/campaign_finalization.h"

#include <gtest/gtest.h>

#include <string>

#include "application/campaigns/finalize/snapshot_writer.h"
#include "fakes/scripted_transport.h"
#include "support/campaign_drafts.h"
#include "support/expected_matchers.h"
#include "support/seed_rows.h"
#include "support/test_app.h"

namespace lumapost::campaigns {
namespace {

using testing::IsError;
using testing::IsErrorKind;
using testing::IsOk;

// Timestamps written during a test come from the fake clock, so exact equality against its
// starting value is expected unless a test advances it.
constexpr std::int64_t kNow = testing::FakeClock::kDefaultStartMs;

// Builds an acknowledged session-text draft sourced from pasted text with the "warn" consent
// policy; each destination becomes a pasted recipient named "N" with an empty third field, and an
// empty list leaves the source to be filled in by the caller.
FinalizeCampaignInput pasted_campaign(const std::vector<std::string>& destinations) {
  FinalizeCampaignInput input;
  input.safety_acknowledged = true;
  input.draft = testing::session_text_draft({.unknown_consent_policy = "warn", .source_type = "paste"});
  CampaignDraftInput& d = input.draft;
  for (const std::string& destination : destinations) d.source.pasted_recipients.push_back({destination, "N", {}});
  return input;
}

// Each test starts with messaging account "account-1" seeded and the scripted transport registered
// under "meta_cloud" in the shared state, so finalisation resolves to this transport.
class FinalizeTest : public testing::TestAppFixture {
 protected:
  void SetUp() override {
    exec(testing::seed_account_sql("account-1"));
    state_.transports.emplace("meta_cloud", transport_);
    // The first four capability flags are on and the rest off; tests later flip supports_voice and
    // supports_text by name on the same shared object.
    transport_->caps = {true, true, true, true, false, false, false, false, false};
  }

  // Returns one reusable_attachments row in workspace 'local' with path "p/<id>" and a byte size
  // of 1; the arguments are spliced into the SQL text, so callers pass plain literals.
  std::string attachment_sql(const std::string& id, const std::string& kind, const std::string& mime) {
    return "INSERT INTO reusable_attachments (id, workspace_id, original_filename, safe_relative_path, mime_type, "
           "byte_size, kind, created_at) VALUES ('" + id + "', 'local', 'f', 'p/" + id + "', '" + mime + "', 1, '" +
           kind + "', 1);";
  }

  // Shared between the fixture and state_.transports, so capability changes made inside a test are
  // seen by the finalisation under test.
  std::shared_ptr<testing::ScriptedTransport> transport_ = std::make_shared<testing::ScriptedTransport>();
};

// Five opted-in contacts, two of them repeating an earlier phone.
TEST_F(FinalizeTest, FreezesRecipientsAndExclusionsAndQueuesTheJob) {
  // Entries 2 and 4 repeat entries 0 and 1, so c2 and c4 should be dropped as duplicates while the
  // first holder of each phone is kept.
  const char* phones[] = {"+60111111111", "+60122222222", "+60111111111", "+60133333333", "+60122222222"};
  FinalizeCampaignInput input = pasted_campaign({});
  // With the source switched to selected contacts, the empty pasted list is ignored and
  // contact_ids below chooses the audience.
  input.draft.source.source_type = "selected_contacts";
  for (int i = 0; i < 5; ++i) {
    const std::string id = "c" + std::to_string(i);
    // Each contact is opted in and has exactly one primary phone identifier, so consent never
    // excludes anyone here and only the repeated phones do.
    exec(testing::seed_contact_sql(id) +
         "UPDATE contacts SET consent_state = 'opted_in' WHERE id = '" + id + "';"
         "INSERT INTO contact_identifiers (id, contact_id, identifier_type, raw_value, normalized_value, is_primary, "
         "created_at) VALUES ('p" + id + "', '" + id + "', 'phone', 'x', '" + phones[i] + "', 1, 1)");
    input.draft.source.contact_ids.push_back(id);
  }
  const auto summary = finalize_campaign_snapshot(state_, input);
  ASSERT_THAT(summary, IsOk());
  EXPECT_EQ(summary->status, "running");
  // Five contacts minus the two repeated phones leaves three recipients and two exclusions.
  EXPECT_EQ(summary->total_recipients, 3);
  EXPECT_EQ(summary->excluded, 2);
  const std::string id = summary->id;
  // Rows are ordered by contact_id so the concatenation is deterministic; "Hi Contact cN" shows
  // the body is rendered per contact at snapshot time.
  EXPECT_EQ(text("SELECT group_concat(contact_id || ':' || destination_normalized || ':' || status || ':' || "
                 "rendered_body || ':' || consent_snapshot, ',') FROM (SELECT * FROM campaign_recipients ORDER BY "
                 "contact_id)"),
            "c0:+60111111111:pending:Hi Contact c0:opted_in,c1:+60122222222:pending:Hi Contact c1:opted_in,"
            "c3:+60133333333:pending:Hi Contact c3:opted_in");
  // In SQLite a NULL operand makes || yield NULL, so getting the phone alone back means $._tag_ids
  // extracts to an empty string for a pasted-free contact source.
  EXPECT_EQ(text("SELECT json_extract(resolved_variables_json, '$.phone') || json_extract(resolved_variables_json, "
                 "'$._tag_ids') FROM campaign_recipients WHERE contact_id = 'c3'"),
            "+60133333333");
  // Each exclusion records the later contact's display name against the destination it repeated.
  EXPECT_EQ(text("SELECT group_concat(reason || ':' || destination_normalized || ':' || display_name, ',') FROM "
                 "campaign_snapshot_exclusions"),
            "duplicate:+60111111111:Contact c2,duplicate:+60122222222:Contact c4");
  // Compared as exact text, so key order and spacing of the finalized event summary are part of
  // the contract.
  EXPECT_EQ(text("SELECT summary_json FROM campaign_events WHERE event_type = 'campaign.finalized'"),
            R"({"eligible":3,"excluded":2,"healthPaused":false})");
  // Expected job: priority 50, five attempts, progress_total equal to the three eligible
  // recipients, due at kNow because no schedule was given, and a payload naming the campaign.
  EXPECT_EQ(text("SELECT j.job_type || '|' || j.status || '|' || j.priority || '|' || j.max_attempts || '|' || "
                 "j.progress_total || '|' || j.scheduled_at || '|' || j.payload_json FROM jobs j JOIN campaigns c "
                 "ON c.job_id = j.id"),
            "campaign_send|pending|50|5|3|" + std::to_string(kNow) + "|{\"campaignId\":\"" + id + "\"}");
  // count() is used here to read a single integer column, the start timestamp of the only
  // campaign.
  EXPECT_EQ(count("SELECT started_at FROM campaigns"), kNow);
  EXPECT_EQ(count("SELECT safety_acknowledged_at FROM campaigns WHERE finalized_at = " + std::to_string(kNow)), kNow);
  // Finalising an unsaved draft audits both the draft save and the finalisation against the new
  // campaign id.
  EXPECT_EQ(count("SELECT count(*) FROM audit_events WHERE event_type IN ('campaign.finalized', "
                  "'campaign.draft_saved') AND entity_id = '" + id + "'"),
            2);
}

// A schedule up to 60 000 ms in the past is treated as due now and runs immediately, one
// millisecond further back is refused, and any future time leaves the campaign scheduled.
TEST_F(FinalizeTest, DueTimeBoundary) {
  const struct {
    std::int64_t scheduled_at;
    const char* status;  // "" when refused
  } cases[] = {{kNow - 60'000, "running"}, {kNow - 60'001, ""}, {kNow + 1, "scheduled"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scheduled_at - kNow);
    FinalizeCampaignInput input = pasted_campaign({"+60111111111"});
    input.scheduled_at = c.scheduled_at;
    const auto summary = finalize_campaign_snapshot(state_, input);
    // An empty status string marks the case that must be refused.
    if (*c.status == '\0') {
      EXPECT_THAT(summary, IsError(ErrorKind::kValidation, "scheduled time cannot be in the past"));
      continue;
    }
    ASSERT_THAT(summary, IsOk());
    EXPECT_EQ(summary->status, c.status);
    EXPECT_EQ(summary->scheduled_at, c.scheduled_at);
    // started_at is stamped with the current time only when the campaign starts running; a
    // scheduled one keeps it NULL.
    EXPECT_EQ(text("SELECT ifnull(started_at, 'null') FROM campaigns WHERE id = '" + summary->id + "'"),
              std::string(c.status) == "running" ? std::to_string(kNow) : "null");
  }
  // Three cases with one refused leaves exactly two campaigns, proving the refusal happened before
  // anything was stored.
  EXPECT_EQ(count("SELECT count(*) FROM campaigns"), 2);  // the refused one saved nothing
}

TEST_F(FinalizeTest, RefusalsBeforeTheSaveWriteNothing) {
  exec(attachment_sql("voice", "voice", "audio/ogg") + attachment_sql("img", "image", "image/png") +
       attachment_sql("webp", "image", "image/webp"));
  // Builds a Meta-template draft that blocks on missing values, with the given header type and
  // reusable attachment id.
  const auto template_with = [](const char* attachment, const char* header) {
    FinalizeCampaignInput input = pasted_campaign({"+60111111111"});
    CampaignDraftInput& d = input.draft;
    d.delivery_mode = "meta_template";
    d.message_body = "Hello";
    d.meta_template_name = "spring_sale";
    d.meta_template_language = "en_US";
    d.missing_value_behavior = "block";
    d.meta_template_config.header.type = header;
    d.attachment_id = attachment;
    return input;
  };
  // The name is also blanked, yet the expected error is about acknowledgement, so the
  // acknowledgement check comes before draft validation.
  FinalizeCampaignInput unacknowledged = pasted_campaign({});
  unacknowledged.safety_acknowledged = false;
  unacknowledged.draft.name = "";
  // "+123" yields no eligible recipient, which is refused as a conflict rather than a validation
  // error.
  FinalizeCampaignInput no_one = pasted_campaign({"+123"});
  const struct {
    const char* name;
    FinalizeCampaignInput input;
    ErrorKind kind;
    const char* detail;
  } cases[] = {
      {"Unacknowledged", unacknowledged, ErrorKind::kValidation, "campaign safety acknowledgement is required"},
      {"VoiceOnTemplate", template_with("voice", "video"), ErrorKind::kValidation,
       "Meta template headers support image, video, or document attachments only"},
      {"WebpOnTemplate", template_with("webp", "image"), ErrorKind::kValidation,
       "Meta template headers support image, video, or document attachments only"},
      {"ImageUnderVideoHeader", template_with("img", "video"), ErrorKind::kValidation,
       "the reusable attachment must match the approved Meta header type"},
      {"UnknownAttachment", template_with("gone", "image"), ErrorKind::kNotFound, ""},
      {"NoEligible", no_one, ErrorKind::kConflict,
       "campaign safety checks blocked finalization: no_eligible_recipients"},
  };
  // A voice attachment needs a transport that sends voice; a session-text campaign then takes it.
  FinalizeCampaignInput session_voice = pasted_campaign({"+60111111111"});
  session_voice.draft.attachment_id = "voice";
  // With supports_voice still off, a voice attachment is refused as a transport problem before any
  // save.
  EXPECT_THAT(finalize_campaign_snapshot(state_, session_voice),
              IsError(ErrorKind::kTransportUnavailable, "transport does not support the selected attachment"));
  // Voice is enabled before the table so "VoiceOnTemplate" fails on the template header rule, not
  // on transport capability.
  transport_->caps.supports_voice = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(finalize_campaign_snapshot(state_, c.input), IsError(c.kind, c.detail));
  }
  // Neither the capability refusal above nor any table case left a campaign row.
  EXPECT_EQ(count("SELECT count(*) FROM campaigns"), 0);
  // The same voice draft now succeeds once the transport can send voice.
  EXPECT_THAT(finalize_campaign_snapshot(state_, session_voice), IsOk());
  transport_->caps.supports_text = false;
  EXPECT_THAT(finalize_campaign_snapshot(state_, session_voice),
              IsError(ErrorKind::kTransportUnavailable, "transport does not support text"));
  // supports_text is still off here, yet the expected error is about the account, so the
  // connection check runs before the text-capability check.
  exec("UPDATE messaging_accounts SET connection_state = 'disconnected'");
  EXPECT_THAT(finalize_campaign_snapshot(state_, session_voice),
              IsError(ErrorKind::kAuthenticationRequired, "messaging account must be connected"));
}

// A second finalisation of a scheduled campaign must reuse its job, reset that job's run state and
// replace the recipient snapshot.
TEST_F(FinalizeTest, RefinalisingAScheduledCampaignRearmsItsJobAndReplacesTheSnapshot) {
  FinalizeCampaignInput input = pasted_campaign({"+60111111111", "+60122222222", "+123"});
  input.scheduled_at = kNow + 10'000;
  const auto first = finalize_campaign_snapshot(state_, input);
  ASSERT_THAT(first, IsOk());
  ASSERT_EQ(first->status, "scheduled");
  const std::string job = *first->job_id;
  // Dirties every job column a run could leave behind, so the assertion below shows which ones
  // re-arming resets and which it keeps.
  exec("UPDATE jobs SET progress_current = 2, attempt_count = 1, max_attempts = 7, pause_requested = 1, "
       "cancel_requested = 1, last_error_code = 'X', last_error_detail_safe = 'd', last_error_retryable = 1, "
       "lease_owner = 'w', lease_until = 9");

  clock_->advance(1000);
  // Setting the draft id makes this an edit of the first campaign rather than a new one.
  input.draft.id = first->id;
  // Two identical phones leave one recipient and one duplicate exclusion, replacing the first
  // snapshot's rows entirely.
  input.draft.source.pasted_recipients = {{"+60133333333", "Z", {}}, {"+60133333333", "Z", {}}};
  const auto second = finalize_campaign_snapshot(state_, input);
  ASSERT_THAT(second, IsOk());
  EXPECT_EQ(second->job_id, job);
  EXPECT_EQ(second->status, "scheduled");
  // Status, progress, pause/cancel flags, error fields and lease are reset, while attempt_count
  // stays 1 and max_attempts stays 7.
  EXPECT_EQ(text("SELECT status || '|' || progress_current || '|' || progress_total || '|' || attempt_count || '|' "
                 "|| max_attempts || '|' || pause_requested || cancel_requested || '|' || ifnull(last_error_code, "
                 "'-') || ifnull(last_error_detail_safe, '-') || ifnull(last_error_retryable, '-') || ifnull("
                 "lease_owner, '-') || ifnull(lease_until, '-') FROM jobs"),
            "pending|0|1|1|7|00|-----");
  EXPECT_EQ(text("SELECT group_concat(destination_normalized) FROM campaign_recipients"), "+60133333333");
  EXPECT_EQ(text("SELECT group_concat(reason) FROM campaign_snapshot_exclusions"), "duplicate");
  // Each finalisation appends its own event, so two exist while the job count stays at one.
  EXPECT_EQ(count("SELECT count(*) FROM campaign_events WHERE event_type = 'campaign.finalized'"), 2);
  EXPECT_EQ(count("SELECT count(*) FROM jobs"), 1);
}

// A worker claims the job between the draft save and the snapshot: the snapshot must not replace
// the recipient it is sending to.
TEST_F(FinalizeTest, SnapshotRefusesACampaignClaimedAfterItsDraftWasSaved) {
  FinalizeCampaignInput input = pasted_campaign({"+60111111111"});
  input.scheduled_at = kNow + 10'000;
  const auto first = finalize_campaign_snapshot(state_, input);
  ASSERT_THAT(first, IsOk());
  // Simulates a worker claiming the job: the job is running under a lease and the recipient is
  // mid-send, while the campaign row still says scheduled.
  exec("UPDATE jobs SET status = 'running', lease_owner = 'worker', lease_until = 1; "
       "UPDATE campaign_recipients SET status = 'sending'");
  const std::string before = text("SELECT id || status FROM campaign_recipients");

  // Built by hand so write_campaign_snapshot runs directly, as if the draft save had already
  // succeeded before the claim.
  const SnapshotPlan plan{first->id, *first->job_id, kNow + 10'000, kNow, false, 0};
  {
    // write_campaign_snapshot takes the locked database handle, so the lock is held only inside
    // this block.
    auto db = state_.db->lock();
    // The claimed job alone is enough for refusal even though the campaign row is still scheduled.
    EXPECT_THAT(write_campaign_snapshot(*db, *clock_, plan, {}),
                IsError(ErrorKind::kConflict, "only a draft or scheduled campaign can be edited"));
  }
  // Releases the job but marks the campaign running, so the campaign status check is exercised on
  // its own.
  exec("UPDATE jobs SET status = 'pending', lease_owner = NULL, lease_until = NULL; "
       "UPDATE campaigns SET status = 'running'");
  {
    auto db = state_.db->lock();
    EXPECT_THAT(write_campaign_snapshot(*db, *clock_, plan, {}), IsErrorKind(ErrorKind::kConflict));
  }
  // Both refusals left the sending recipient and the single finalisation event untouched.
  EXPECT_EQ(text("SELECT id || status FROM campaign_recipients"), before);
  EXPECT_EQ(count("SELECT count(*) FROM campaign_events"), 1);
}

TEST_F(FinalizeTest, OnlyDraftOrScheduledCampaignsFinalise) {
  exec(testing::seed_campaign_sql("done", "completed"));
  FinalizeCampaignInput input = pasted_campaign({"+60111111111"});
  input.draft.id = "done";
  EXPECT_THAT(finalize_campaign_snapshot(state_, input),
              IsError(ErrorKind::kConflict, "only a draft or scheduled campaign can be edited"));
  // The completed campaign is refused before any job is created.
  EXPECT_EQ(count("SELECT count(*) FROM jobs"), 0);
}

}  // namespace
}  // namespace lumapost::campaigns
