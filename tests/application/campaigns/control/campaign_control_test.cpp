/*
 * Exercises apply_campaign_action and recover_interrupted_campaign_sends against a seeded
 * database. The fixture inserts one connected account; add_campaign then writes job "job-c1" and
 * campaign "c1" with the statuses each test picks. The helpers job(), campaign() and written()
 * flatten rows into pipe-joined strings, so each expectation is one string comparison. Valid
 * transitions run as a parameterized table. Refusals run as a loop that also checks that rows and
 * event logs are unchanged. Separate tests cover the restart reset, how resume clears the job's
 * flags, the account health pause, and the recovery of interrupted sends.
 */
#include "application/campaigns/control/campaign_control.h"

#include <string>

#include <gtest/gtest.h>

#include "application/app_state.h"
#include "support/expected_matchers.h"
#include "support/named_case.h"
#include "support/test_app.h"

namespace lumapost::testing {
namespace {

using campaigns::apply_campaign_action;
using campaigns::CampaignControlInput;

// Campaign "c1" of a connected account with job "job-c1"; the statuses are the test's.
class CampaignControl : public TestAppFixture {
 protected:
  CampaignControl() {
    exec("INSERT INTO messaging_accounts (id, workspace_id, display_name, transport_type, connection_state, "
         "created_at, updated_at) VALUES ('account-1', 'local', 'Line', 'scripted', 'connected', 1, 1)");
  }

  // A running job gets lease owner 'worker' and a far-future lease_until; a completed or failed
  // job gets completed_at 50, and any other status gets NULL. The campaign always has started_at
  // 20 and completed_at 30. `archived` is spliced raw into the SQL, so the default "NULL" leaves
  // the campaign live and "5" archives it.
  void add_campaign(const std::string& status, const std::string& job_status, const std::string& archived = "NULL") {
    const bool running = job_status == "running";
    exec("INSERT INTO jobs (id, workspace_id, job_type, status, payload_json, attempt_count, max_attempts, "
         "lease_owner, lease_until, completed_at, created_at, updated_at) VALUES ('job-c1', 'local', "
         "'campaign_send', '" + job_status + "', '{\"campaignId\":\"c1\"}', 4, 5, " +
         (running ? "'worker', 9000000000000" : "NULL, NULL") + ", " +
         (job_status == "completed" || job_status == "failed" ? "50" : "NULL") + ", 1, 1)");
    exec("INSERT INTO campaigns (id, workspace_id, account_id, name, status, created_at, updated_at, job_id, "
         "message_body, started_at, completed_at, archived_at) VALUES ('c1', 'local', 'account-1', 'Spring', '" +
         status + "', 1, 1, 'job-c1', 'Hello', 20, 30, " + archived + ")");
  }

  // `confirmed` defaults to false, which only restart needs. `id` lets a test aim at a campaign
  // that does not exist.
  Result<campaigns::CampaignSummary> act(const std::string& action, bool confirmed = false,
                                         const std::string& id = "c1") {
    return apply_campaign_action(state_, CampaignControlInput{id, action, confirmed});
  }

  // Gives "status|pause_requested|cancel_requested|completed_at", with '-' for a NULL completed_at
  // and "none" when the job row is absent; a fresh paused job reads "paused|0|0|-".
  std::string job() {
    return text("SELECT coalesce((SELECT status || '|' || pause_requested || '|' || cancel_requested || '|' || "
                "coalesce(completed_at, '-') FROM jobs WHERE id = 'job-c1'), 'none')");
  }
  std::string campaign() {
    return text("SELECT status || '|' || coalesce(completed_at, '-') FROM campaigns WHERE id = 'c1'");
  }
  // Campaign events appear as type:summary:occurred_at, and audit events whose type starts with
  // "campaign." appear as type:entity_type:entity_id; the two lists are joined by a space. "- -"
  // therefore means the action wrote nothing.
  std::string written() {
    return text("SELECT (SELECT coalesce(group_concat(event_type || ':' || summary_json || ':' || occurred_at), '-') "
                "FROM campaign_events) || ' ' || (SELECT coalesce(group_concat(event_type || ':' || entity_type || "
                "':' || entity_id), '-') FROM audit_events WHERE event_type LIKE 'campaign.%')");
  }
  // The clock's current time as text, for comparing against the timestamps an action stamps.
  std::string now() { return std::to_string(clock_->now_ms()); }
};

// Every call targets "missing", so a NotFound answer would show that a read happened. Action names
// must match exactly: "Pause" and " pause" are refused, "retry" is refused even when confirmed,
// and an unconfirmed restart is refused.
TEST_F(CampaignControl, RefusesAnUnknownActionAndAnUnconfirmedRestartBeforeAnyRead) {
  // No campaign exists: a read would have answered NotFound.
  const struct {
    const char* action;
    bool confirmed;
    const char* detail;
  } cases[] = {
      {"Pause", false, "unsupported campaign action"},
      {" pause", false, "unsupported campaign action"},
      {"retry", true, "unsupported campaign action"},
      {"restart", false, "campaign restart requires confirmation"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    EXPECT_THAT(act(c.action, c.confirmed, "missing"), IsError(ErrorKind::kValidation, c.detail));
  }
}

struct ActionCase : NamedCase<ActionCase> {
  const char* campaign_status;
  const char* job_status;
  const char* action;
  const char* campaign_after;  // status|completed_at, "now" for the action's time
  const char* job_after;       // status|pause_requested|cancel_requested|completed_at
};

class CampaignControlAction : public CampaignControl, public ::testing::WithParamInterface<ActionCase> {};

// Each pass searches again from the start, which terminates because the replacement is digits and
// never contains "now". For example, with now "2000", "cancelled|0|0|now" becomes
// "cancelled|0|0|2000".
std::string with_now(std::string text, const std::string& now) {
  for (auto at = text.find("now"); at != std::string::npos; at = text.find("now")) text.replace(at, 3, now);
  return text;
}

TEST_P(CampaignControlAction, ChangesCampaignAndJobAndRecordsTheAction) {
  const ActionCase& c = GetParam();
  add_campaign(c.campaign_status, c.job_status);
  clock_->advance(1000);

  auto summary = act(c.action, true);

  ASSERT_THAT(summary, IsOk());
  // The summary's status is the text before the first '|', so "paused|30" expects "paused".
  EXPECT_EQ(summary->status, std::string(c.campaign_after).substr(0, std::string(c.campaign_after).find('|')));
  EXPECT_EQ(campaign(), with_now(c.campaign_after, now()));
  EXPECT_EQ(job(), with_now(c.job_after, now()));
  const std::string type = std::string("campaign.") + c.action;
  // Exactly one campaign event, with summary "{}" at the action's time, and one audit event on
  // campaign:c1; both are named "campaign." plus the action.
  EXPECT_EQ(written(), type + ":{}:" + now() + " " + type + ":campaign:c1");
}

// A pause on a running job only raises pause_requested and leaves the status running, while a
// pending job is paused directly. A cancel on a running job raises cancel_requested and keeps the
// job running, yet the campaign is cancelled at once with completed_at now. Pause and resume keep
// the campaign's completed_at 30; restart clears it to '-' and makes the job pending.
INSTANTIATE_TEST_SUITE_P(
    Table, CampaignControlAction,
    ::testing::Values(ActionCase{"PauseAsksARunningJob", "running", "running", "pause", "paused|30", "running|1|0|-"},
                      ActionCase{"PausePausesAPendingJob", "running", "pending", "pause", "paused|30", "paused|0|0|-"},
                      ActionCase{"PauseScheduled", "scheduled", "pending", "pause", "paused|30", "paused|0|0|-"},
                      ActionCase{"ResumeMakesTheJobDue", "paused", "paused", "resume", "running|30", "pending|0|0|-"},
                      ActionCase{"ResumeWhileTheJobStillRuns", "paused", "running", "resume", "running|30",
                                 "pending|0|0|-"},
                      ActionCase{"CancelEndsAPausedJob", "paused", "paused", "cancel", "cancelled|now",
                                 "cancelled|0|0|now"},
                      ActionCase{"CancelAsksARunningJob", "running", "running", "cancel", "cancelled|now",
                                 "running|0|1|-"},
                      ActionCase{"CancelScheduled", "scheduled", "pending", "cancel", "cancelled|now",
                                 "cancelled|0|0|now"},
                      ActionCase{"RestartCompleted", "completed", "completed", "restart", "running|-",
                                 "pending|0|0|-"},
                      ActionCase{"RestartCancelled", "cancelled", "cancelled", "restart", "running|-",
                                 "pending|0|0|-"},
                      ActionCase{"RestartFailed", "failed", "failed", "restart", "running|-", "pending|0|0|-"}),
    CaseName());

// Resume must clear both request flags and make the job due at once, with scheduled_at equal to
// updated_at. That gives "00|1" from a start of 1, 1 and scheduled_at 5.
TEST_F(CampaignControl, ResumeClearsBothRequestsAndDueTime) {
  add_campaign("paused", "paused");
  exec("UPDATE jobs SET pause_requested = 1, cancel_requested = 1, scheduled_at = 5");
  clock_->advance(1000);
  ASSERT_THAT(act("resume"), IsOk());
  EXPECT_EQ(text("SELECT pause_requested || cancel_requested || '|' || (scheduled_at = updated_at) FROM jobs"),
            "00|1");
}

// Recipients in four different end states all return to pending with attempt_count kept at 2, and
// their error, send, check, external-id and retry fields are cleared. The run number goes from 2
// to 3. The job's max_attempts becomes its attempt_count 4 plus 3, giving 7. Progress resets to 0
// over the four recipients, and the error, start, heartbeat and lease fields are cleared. The
// campaign loses started_at and is scheduled now.
TEST_F(CampaignControl, RestartReturnsEveryRecipientToPendingAndGivesThreeMoreAttempts) {
  add_campaign("completed", "completed");
  exec("UPDATE jobs SET progress_current = 3, last_error_code = 'X', last_error_retryable = 0, "
       "started_at = 40, last_heartbeat_at = 45");
  exec("UPDATE campaigns SET current_run_number = 2");
  const char* statuses[] = {"acknowledged", "failed", "ambiguous", "excluded"};
  int n = 0;
  for (const char* status : statuses) {
    ++n;
    exec("INSERT INTO campaign_recipients (id, campaign_id, destination_normalized, consent_snapshot, status, "
         "last_error_code, attempt_count, sent_at, final_checked_at, transport_external_id, next_attempt_at) "
         "VALUES ('r" + std::to_string(n) + "', 'c1', '+60100" + std::to_string(n) + "', 'opted_in', '" + status +
         "', 'CODE', 2, 10, 11, 'wamid', 12)");
  }
  clock_->advance(1000);

  auto summary = act("restart", true);

  ASSERT_THAT(summary, IsOk());
  EXPECT_EQ(summary->current_run_number, 3);
  EXPECT_EQ(text("SELECT group_concat(status || attempt_count || coalesce(last_error_code, '-') || "
                 "coalesce(sent_at, '-') || coalesce(final_checked_at, '-') || coalesce(transport_external_id, '-') || "
                 "coalesce(next_attempt_at, '-'), ',') FROM campaign_recipients"),
            "pending2-----,pending2-----,pending2-----,pending2-----");
  EXPECT_EQ(text("SELECT max_attempts || '|' || progress_current || '/' || progress_total || '|' || "
                 "coalesce(last_error_code, '-') || coalesce(last_error_retryable, '-') || '|' || "
                 "coalesce(started_at, '-') || coalesce(last_heartbeat_at, '-') || coalesce(lease_owner, '-') || '|' "
                 "|| progress_message_key || '|' || (scheduled_at = " + now() + ") FROM jobs"),
            "7|0/4|--|---|jobs.progress.campaign|1");
  EXPECT_EQ(text("SELECT coalesce(started_at, '-') || '|' || scheduled_at FROM campaigns"), "-|" + now());
}

// Each refusal must leave the campaign and job strings identical and write no events. A wrong
// status, a job not yet stopped before a restart, and a campaign without a job all give Conflict.
// An archived campaign answers NotFound with an empty detail, as if it were absent.
TEST_F(CampaignControl, RefusalsInsideTheTransactionChangeNothing) {
  const struct {
    const char* name;
    const char* campaign_status;
    const char* job_status;  // "" deletes the job row, which leaves the campaign without one
    const char* archived;
    const char* action;
    ErrorKind kind;
    const char* detail;
  } cases[] = {
      {"PausePaused", "paused", "paused", "NULL", "pause", ErrorKind::kConflict,
       "campaign action is invalid for its current status"},
      {"ResumeRunning", "running", "running", "NULL", "resume", ErrorKind::kConflict,
       "campaign action is invalid for its current status"},
      {"CancelCompleted", "completed", "completed", "NULL", "cancel", ErrorKind::kConflict,
       "campaign action is invalid for its current status"},
      {"RestartRunning", "running", "running", "NULL", "restart", ErrorKind::kConflict,
       "campaign action is invalid for its current status"},
      {"RestartWhileTheJobRuns", "completed", "running", "NULL", "restart", ErrorKind::kConflict,
       "campaign queue must finish stopping before restart"},
      {"RestartWhileTheJobIsPaused", "cancelled", "paused", "NULL", "restart", ErrorKind::kConflict,
       "campaign queue must finish stopping before restart"},
      {"NoJob", "running", "", "NULL", "pause", ErrorKind::kConflict, "campaign has no persistent job"},
      {"NoJobRestart", "completed", "", "NULL", "restart", ErrorKind::kConflict, "campaign has no persistent job"},
      {"Archived", "running", "running", "5", "pause", ErrorKind::kNotFound, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Ids are fixed at c1 and job-c1, so each case starts from empty tables.
    exec("DELETE FROM campaigns; DELETE FROM jobs;");
    // An empty job_status still inserts a completed job so the campaign row gets its job_id, then
    // deletes that job; the campaign is left pointing at no job row.
    add_campaign(c.campaign_status, *c.job_status ? c.job_status : "completed", c.archived);
    if (!*c.job_status) exec("DELETE FROM jobs");
    const std::string before = campaign() + job();

    EXPECT_THAT(act(c.action, true), IsError(c.kind, c.detail));
    EXPECT_EQ(campaign() + job(), before);
    EXPECT_EQ(written(), "- -");
  }
  // Pause and resume need no confirmation, so for an unknown id they get past validation and fail
  // the read with NotFound.
  EXPECT_THAT(act("pause", false, "missing"), IsError(ErrorKind::kNotFound, ""));
  EXPECT_THAT(act("resume", false, "missing"), IsError(ErrorKind::kNotFound, ""));
}

// Once the account's connection is expired, both resume and a confirmed restart are refused with
// the health message. Campaign, job and event log must stay exactly as seeded.
TEST_F(CampaignControl, ResumeUnderAHealthPauseKeepsTheCampaignPaused) {
  add_campaign("paused", "paused");
  exec("UPDATE messaging_accounts SET connection_state = 'expired'");

  EXPECT_THAT(act("resume"),
              IsError(ErrorKind::kConflict, "account sending health policy keeps this campaign paused"));
  EXPECT_THAT(act("restart", true),
              IsError(ErrorKind::kConflict, "account sending health policy keeps this campaign paused"));
  EXPECT_EQ(campaign(), "paused|30");
  EXPECT_EQ(job(), "paused|0|0|-");
  EXPECT_EQ(count("SELECT count(*) FROM campaign_events WHERE event_type = 'campaign.resume'"), 0);
}

// Every recipient in 'sending' becomes ambiguous with INTERRUPTED_AMBIGUOUS and final_checked_at
// now, whatever its campaign's status. Recipients in other states and the campaigns themselves are
// untouched. The call returns 2 here, and a second call finds nothing and returns 0.
TEST_F(CampaignControl, RecoveryMarksEverySendingRecipientAmbiguous) {
  exec("INSERT INTO campaigns (id, workspace_id, account_id, name, status, created_at, updated_at) VALUES "
       "('a', 'local', 'account-1', 'A', 'running', 1, 1), ('b', 'local', 'account-1', 'B', 'paused', 1, 1)");
  exec("INSERT INTO campaign_recipients (id, campaign_id, destination_normalized, consent_snapshot, status) VALUES "
       "('r1', 'a', '+601', 'opted_in', 'sending'), ('r2', 'b', '+602', 'opted_in', 'sending'), "
       "('r3', 'a', '+603', 'opted_in', 'pending'), ('r4', 'b', '+604', 'opted_in', 'acknowledged')");

  EXPECT_THAT(campaigns::recover_interrupted_campaign_sends(state_), IsOkAndHolds(2U));
  EXPECT_EQ(text("SELECT group_concat(id || ':' || status || ':' || coalesce(last_error_code, '-') || ':' || "
                 "coalesce(final_checked_at = " + now() + ", '-'), ',') FROM campaign_recipients ORDER BY id"),
            "r1:ambiguous:INTERRUPTED_AMBIGUOUS:1,r2:ambiguous:INTERRUPTED_AMBIGUOUS:1,r3:pending:-:-,"
            "r4:acknowledged:-:-");
  EXPECT_EQ(text("SELECT group_concat(status) FROM campaigns ORDER BY id"), "running,paused");
  EXPECT_THAT(campaigns::recover_interrupted_campaign_sends(state_), IsOkAndHolds(0U));
}

}  // namespace
}  // namespace lumapost::testing
