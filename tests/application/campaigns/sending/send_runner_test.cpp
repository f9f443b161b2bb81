/*
 * Tests run_campaign_send_job against a ScriptedTransport and a test database. The
 * CampaignSendRunner fixture seeds a connected account, a scheduled campaign with its running job,
 * and recipient rows. Tests can queue transport answers or set an on_send hook that runs during
 * each send. After one or more runs, recipients, attempts, guard events, jobs and campaigns are
 * read back as '|' and ';' joined strings. The tables cover how each transport answer maps to a
 * recipient status and job outcome, the exclusions checked at send time, when pause and cancel
 * requests are read, what is committed around each send, and the failures that stop a run before
 * anything is sent.
 */
#include "application/campaigns/sending/send_runner.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/app_state.h"
#include "application/campaigns/sending/send_steps.h"
#include "fakes/scripted_transport.h"
#include "support/named_case.h"
#include "support/test_app.h"

namespace lumapost::testing {
namespace {

using campaigns::run_campaign_send_job;
using Kind = JobOutcome::Kind;

// A scheduled campaign "c1" of a connected account on the scripted transport, with its running
// job "job-c1", and recipients inserted as finalisation would have left them.
class CampaignSendRunner : public TestAppFixture {
 protected:
  CampaignSendRunner() {
    // The account's transport_type 'scripted' matches the key the fake is stored under.
    state_.transports["scripted"] = transport_;
    exec("INSERT INTO messaging_accounts (id, workspace_id, display_name, transport_type, connection_state, "
         "created_at, updated_at) VALUES ('account-1', 'local', 'Line', 'scripted', 'connected', 1, 1)");
  }

  void add_campaign(const std::string& policy = "exclude", const std::string& variables_mode = "session_text") {
    // The job is seeded as already claimed: running, attempt 1, leased to worker-test.
    exec("INSERT INTO jobs (id, workspace_id, job_type, status, payload_json, attempt_count, max_attempts, "
         "lease_owner, lease_until, created_at, updated_at) VALUES ('job-c1', 'local', 'campaign_send', 'running', "
         "'{\"campaignId\":\"c1\"}', 1, 5, 'worker-test', 1, 1, 1)");
    // variables_mode is written to the delivery_mode column, and policy to unknown_consent_policy.
    exec("INSERT INTO campaigns (id, workspace_id, account_id, name, status, created_at, updated_at, job_id, "
         "delivery_mode, message_body, unknown_consent_policy) VALUES ('c1', 'local', 'account-1', 'Spring', "
         "'scheduled', 1, 1, 'job-c1', '" + variables_mode + "', 'Hello', '" + policy + "')");
  }

  // Recipient `id` at destination "+6011<id digits>"; `contact` empty for a pasted number, else an
  // opted-in contact of that id is created unless it exists.
  void add_recipient(const std::string& id, const std::string& contact = "", const std::string& status = "pending",
                     const std::string& variables = "{}") {
    // Several recipients can share one contact, which is created only the first time.
    if (!contact.empty() && count("SELECT count(*) FROM contacts WHERE id = '" + contact + "'") == 0) {
      exec("INSERT INTO contacts (id, workspace_id, display_name, consent_state, created_at, updated_at) VALUES ('" +
           contact + "', 'local', 'Contact', 'opted_in', 1, 1)");
    }
    // Every row is stored with consent_snapshot 'opted_in', so any exclusion in these tests comes
    // from checks made at send time. The rendered body is "Hi <id>".
    exec("INSERT INTO campaign_recipients (id, campaign_id, contact_id, destination_normalized, rendered_body, "
         "resolved_variables_json, consent_snapshot, status) VALUES ('" + id + "', 'c1', " +
         (contact.empty() ? std::string("NULL") : "'" + contact + "'") + ", '" + destination(id) + "', 'Hi " + id +
         "', '" + variables + "', 'opted_in', '" + status + "')");
  }

  // destination("r1") is "+60111". The suppression rows below use these values to match r1 or r2.
  static std::string destination(const std::string& id) { return "+6011" + id.substr(1); }

  JobOutcome run(const std::string& payload = R"({"campaignId":"c1"})") {
    return run_campaign_send_job(state_, "job-c1", payload);
  }

  // The format is status|code|attempt_count, with '-' for a NULL error code.
  std::string recipient(const std::string& id) {
    return text("SELECT status || '|' || coalesce(last_error_code, '-') || '|' || attempt_count FROM "
                "campaign_recipients WHERE id = '" + id + "'");
  }
  std::string attempts(const std::string& id) {
    // With no attempts, group_concat gives NULL, and one test expects text() to show that as
    // "<null>".
    return text("SELECT group_concat(idempotency_key || '|' || outcome || '|' || coalesce(error_code, '-'), ';') "
                "FROM (SELECT * FROM campaign_attempts WHERE recipient_id = '" + id + "' ORDER BY attempt_number)");
  }
  std::string guard_events() {
    // Returns "-" when no guard pause was recorded.
    return text("SELECT coalesce(group_concat(summary_json, ';'), '-') FROM campaign_events "
                "WHERE event_type = 'campaign.guard_paused'");
  }

  std::shared_ptr<ScriptedTransport> transport_ = std::make_shared<ScriptedTransport>();
};

// r2 is inserted before r1, and the sends still go out r1 then r2, which shows recipients are sent
// in id order. The excluded r3 is never sent.
TEST_F(CampaignSendRunner, SendsPendingRecipientsInIdOrderAndCompletesTheRun) {
  add_campaign();
  add_recipient("r2", "k2");
  add_recipient("r1", "k1");
  add_recipient("r3", "k3", "excluded");
  bool lock_free = true;
  // Probes the database lock from inside each transport call, which shows whether the runner holds
  // that lock while sending.
  transport_->on_send = [&](const OutboundCampaignMessage&, int) { lock_free = lock_free && state_.db->try_lock(); };

  EXPECT_EQ(run(), JobOutcome::completed());

  ASSERT_EQ(transport_->sent.size(), 2U);
  EXPECT_TRUE(lock_free) << "the transport was called under the database lock";
  EXPECT_EQ(transport_->sent[0].destination, destination("r1"));
  EXPECT_EQ(transport_->sent[0].body, "Hi r1");
  EXPECT_EQ(transport_->sent[0].account_id, "account-1");
  EXPECT_EQ(transport_->sent[0].idempotency_key, "campaign:r1:1");
  EXPECT_EQ(transport_->sent[1].destination, destination("r2"));
  EXPECT_EQ(text("SELECT transport_external_id || '|' || (sent_at IS NOT NULL) FROM campaign_recipients "
                 "WHERE id = 'r1'"),
            "wamid.1|1");
  EXPECT_EQ(recipient("r2"), "acknowledged|-|1");
  EXPECT_EQ(attempts("r2"), "campaign:r2:1|acknowledged|-");
  EXPECT_EQ(text("SELECT status || '|' || (started_at IS NOT NULL) FROM campaigns"), "completed|1");
  // progress_current 3 includes the excluded r3. The gap of 60,000 between lease_until and
  // last_heartbeat_at means the lease was extended 60 s past the last heartbeat.
  EXPECT_EQ(text("SELECT progress_current || '|' || progress_message_key || '|' || (lease_until - last_heartbeat_at) "
                 "FROM jobs"),
            "3|jobs.progress.campaign|60000");
  EXPECT_EQ(count("SELECT count(*) FROM campaign_run_reports WHERE status = 'completed' AND acknowledged = 2"), 1);
}

TEST_F(CampaignSendRunner, EmptySnapshotGoesStraightToCompletion) {
  add_campaign();
  EXPECT_EQ(run(), JobOutcome::completed());
  EXPECT_TRUE(transport_->sent.empty());
  EXPECT_EQ(text("SELECT status FROM campaigns"), "completed");
}

// Each row scripts the first recipient's answer. Later sends use the fake's default, which the
// rows expect to be acknowledged.
struct AnswerCase : NamedCase<AnswerCase> {
  Result<OutboundSendReceipt> answer;
  const char* recipient;  // status|code|attempts of the first recipient
  const char* attempt;    // key|outcome|code of its attempt
  Kind outcome;
  const char* failure_code;  // of a Failed outcome, else ""
  bool second_sent;          // the run went on to the next recipient
  const char* guard_event;   // "-" when none
};

class CampaignSendAnswer : public CampaignSendRunner, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(CampaignSendAnswer, StoresTheAnswerAndGoesOnOrStops) {
  const AnswerCase& c = GetParam();
  add_campaign();
  add_recipient("r1", "k1");
  add_recipient("r2", "k2");
  transport_->send_answers.push_back(c.answer);

  const JobOutcome outcome = run();

  EXPECT_EQ(outcome.kind, c.outcome);
  EXPECT_EQ(outcome.failure.code, c.failure_code);
  // Every Failed outcome in this table is marked retryable.
  if (outcome.kind == Kind::kFailed) {
    EXPECT_TRUE(outcome.failure.retryable);
  }
  EXPECT_EQ(recipient("r1"), c.recipient);
  EXPECT_EQ(attempts("r1"), c.attempt);
  EXPECT_EQ(transport_->sent.size(), c.second_sent ? 2U : 1U);
  EXPECT_EQ(recipient("r2"), c.second_sent ? "acknowledged|-|1" : "pending|-|0");
  EXPECT_EQ(guard_events(), c.guard_event);
  const bool paused = c.outcome == Kind::kPaused;
  // A failed job leaves the campaign running. A pause sets it to paused, and a run that reaches
  // the second recipient completes it.
  EXPECT_EQ(text("SELECT status FROM campaigns"), paused ? "paused" : c.second_sent ? "completed" : "running");
}

INSTANTIATE_TEST_SUITE_P(
    Table, CampaignSendAnswer,
    ::testing::Values(
        AnswerCase{"Confirmed", OutboundSendReceipt{"wamid.X", false}, "acknowledged|-|1",
                   "campaign:r1:1|acknowledged|-", Kind::kCompleted, "", true, "-"},
        AnswerCase{"Unconfirmed", OutboundSendReceipt{"wamid.X", true}, "ambiguous|TRANSPORT_AMBIGUOUS|1",
                   "campaign:r1:1|ambiguous|TRANSPORT_AMBIGUOUS", Kind::kCompleted, "", true, "-"},
        AnswerCase{"NetworkError", fail(AppError::network("reset")), "ambiguous|TRANSPORT_AMBIGUOUS|1",
                   "campaign:r1:1|ambiguous|TRANSPORT_AMBIGUOUS", Kind::kCompleted, "", true, "-"},
        AnswerCase{"RejectedPrefix", fail(AppError::transport_unavailable("META_REQUEST_REJECTED_131026")),
                   "failed|META_REQUEST_REJECTED_131026|1", "campaign:r1:1|failed|META_REQUEST_REJECTED_131026",
                   Kind::kCompleted, "", true, "-"},
        AnswerCase{"RejectedInside", fail(AppError::transport_unavailable("X_META_REQUEST_REJECTED")),
                   "pending|TRANSPORT_UNAVAILABLE|1", "campaign:r1:1|failed|TRANSPORT_UNAVAILABLE", Kind::kPaused,
                   "", false, R"({"code":"TRANSPORT_UNAVAILABLE"})"},
        AnswerCase{"Authentication", fail(AppError::authentication_required("expired")),
                   "pending|AUTHENTICATION_REQUIRED|1", "campaign:r1:1|failed|AUTHENTICATION_REQUIRED", Kind::kPaused,
                   "", false, R"({"code":"AUTHENTICATION_REQUIRED"})"},
        AnswerCase{"RateLimited", fail(AppError::rate_limited("429")), "pending|RATE_LIMITED|1",
                   "campaign:r1:1|failed|RATE_LIMITED", Kind::kFailed, "RATE_LIMITED", false, "-"},
        AnswerCase{"OtherKind", fail(AppError::validation("bad body")), "failed|SEND_FAILED|1",
                   "campaign:r1:1|failed|SEND_FAILED", Kind::kCompleted, "", true, "-"}),
    CaseName());

// Both permanent codes are logged as failure events, but only DESTINATION_INVALID adds a
// hard_failure suppression. With nothing acknowledged, the run ends failed.
TEST_F(CampaignSendRunner, PermanentFailureIsReportedAndAHardOneSuppressesTheDestination) {
  add_campaign();
  add_recipient("r1", "k1");
  add_recipient("r2", "k2");
  transport_->send_answers.push_back(fail(AppError::transport_unavailable("META_REQUEST_REJECTED")));
  transport_->send_answers.push_back(fail(AppError::transport_unavailable("DESTINATION_INVALID")));

  EXPECT_EQ(run(), JobOutcome::completed());

  EXPECT_EQ(text("SELECT group_concat(failure_code, ';') FROM (SELECT failure_code FROM messaging_failure_events "
                 "ORDER BY failure_code)"),
            "DESTINATION_INVALID;META_REQUEST_REJECTED");
  EXPECT_EQ(text("SELECT group_concat(normalized_destination || '|' || reason, ';') FROM suppression_entries"),
            destination("r2") + "|hard_failure");
  EXPECT_EQ(text("SELECT status FROM campaigns"), "failed");
}

TEST_F(CampaignSendRunner, AfterAnAuthenticationPauseTheResumedRunSendsTheSecondAttempt) {
  add_campaign();
  add_recipient("r1", "k1");
  transport_->send_answers.push_back(fail(AppError::authentication_required("expired")));
  ASSERT_EQ(run().kind, Kind::kPaused);

  // The pause left the campaign paused. Setting it back to running stands in for the state a
  // resume produces.
  exec("UPDATE campaigns SET status = 'running'");  // what a resume leaves behind
  EXPECT_EQ(run(), JobOutcome::completed());

  ASSERT_EQ(transport_->sent.size(), 2U);
  // The resumed attempt gets a new idempotency key. Attempt 2 gives campaign:r1:2.
  EXPECT_EQ(transport_->sent[1].idempotency_key, "campaign:r1:2");
  EXPECT_EQ(recipient("r1"), "acknowledged|-|2");
  EXPECT_EQ(attempts("r1"), "campaign:r1:1|failed|AUTHENTICATION_REQUIRED;campaign:r1:2|acknowledged|-");
}

struct CheckCase : NamedCase<CheckCase> {
  const char* policy;
  const char* contact_sql;  // run after the recipient exists; may be empty
  bool with_contact;
  const char* expected;  // recipient status|code
};

class CampaignSendTimeCheck : public CampaignSendRunner, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CampaignSendTimeCheck, ExcludesByTheCurrentSuppressionAndConsent) {
  const CheckCase& c = GetParam();
  add_campaign(c.policy);
  // When with_contact is false, the recipient is a pasted number with no contact row. contact_sql
  // runs after the recipient exists, so it changes state after the snapshot was taken.
  add_recipient("r1", c.with_contact ? "k1" : "");
  if (*c.contact_sql != '\0') exec(c.contact_sql);

  EXPECT_EQ(run(), JobOutcome::completed());

  const std::string expected = c.expected;
  const bool sent = expected.starts_with("acknowledged");
  EXPECT_EQ(recipient("r1"), expected + (sent ? "|1" : "|0"));
  EXPECT_EQ(transport_->sent.size(), sent ? 1U : 0U);
  EXPECT_EQ(count("SELECT count(*) FROM campaign_attempts"), sent ? 1 : 0);
  if (!sent) {
    // An excluded recipient still gets final_checked_at set, even though it was never sent.
    EXPECT_EQ(count("SELECT count(*) FROM campaign_recipients WHERE final_checked_at IS NOT NULL"), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CampaignSendTimeCheck,
    ::testing::Values(
        CheckCase{"SuppressedThoughOptedIn", "exclude",
                  "INSERT INTO suppression_entries (id, account_id, normalized_destination, reason, source, "
                  "created_at) VALUES ('s1', 'account-1', '+60111', 'manual', 'user', 1)",
                  true, "excluded|suppressed"},
        CheckCase{"SuppressionRemoved", "exclude",
                  "INSERT INTO suppression_entries (id, account_id, normalized_destination, reason, source, "
                  "created_at, removed_at) VALUES ('s1', 'account-1', '+60111', 'manual', 'user', 1, 2)",
                  true, "acknowledged|-"},
        CheckCase{"SuppressedOnAnotherAccount", "exclude",
                  "INSERT INTO messaging_accounts (id, workspace_id, display_name, transport_type, connection_state, "
                  "created_at, updated_at) VALUES ('account-2', 'local', 'Other', 'scripted', 'connected', 1, 1); "
                  "INSERT INTO suppression_entries (id, account_id, normalized_destination, reason, source, "
                  "created_at) VALUES ('s1', 'account-2', '+60111', 'manual', 'user', 1)",
                  true, "acknowledged|-"},
        CheckCase{"ContactInTrash", "warn", "UPDATE contacts SET deleted_at = 5", true, "excluded|opted_out"},
        CheckCase{"ContactOptedOutSince", "warn", "UPDATE contacts SET consent_state = 'opted_out'", true,
                  "excluded|opted_out"},
        CheckCase{"ContactUnknownUnderWarn", "warn", "UPDATE contacts SET consent_state = 'unknown'", true,
                  "acknowledged|-"},
        CheckCase{"PastedUnderExclude", "exclude", "", false, "excluded|unknown_consent"},
        CheckCase{"PastedUnderBlock", "block", "", false, "excluded|unknown_consent"},
        CheckCase{"PastedUnderWarn", "warn", "", false, "acknowledged|-"}),
    CaseName());

// A recipient found in 'sending' is marked ambiguous with INTERRUPTED_AMBIGUOUS. Its attempt count
// stays 0, no attempt row is added and it is not sent again.
TEST_F(CampaignSendRunner, ARecipientLeftSendingBecomesAmbiguousAndIsNotSentAgain) {
  add_campaign();
  add_recipient("r1", "k1", "sending");
  add_recipient("r2", "k2");

  EXPECT_EQ(run(), JobOutcome::completed());

  EXPECT_EQ(recipient("r1"), "ambiguous|INTERRUPTED_AMBIGUOUS|0");
  EXPECT_EQ(attempts("r1"), "<null>");
  ASSERT_EQ(transport_->sent.size(), 1U);
  EXPECT_EQ(transport_->sent[0].destination, destination("r2"));
}

struct RequestCase : NamedCase<RequestCase> {
  const char* flags;  // SQL SET list for the job
  Kind outcome;
};

class CampaignSendRequests : public CampaignSendRunner, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(CampaignSendRequests, AreReadBeforeEachRecipient) {
  add_campaign();
  add_recipient("r1", "k1");
  add_recipient("r2", "k2");
  // Requested while the first send is in flight: the second recipient is never taken.
  transport_->on_send = [&](const OutboundCampaignMessage&, int call) {
    // The flags are set during the first transport call. The runner must read them before taking
    // r2, and r1's acceptance is still stored.
    if (call == 1) exec(std::string("UPDATE jobs SET ") + GetParam().flags);
  };

  EXPECT_EQ(run().kind, GetParam().outcome);

  EXPECT_EQ(transport_->sent.size(), 1U);
  EXPECT_EQ(recipient("r1"), "acknowledged|-|1");
  EXPECT_EQ(recipient("r2"), "pending|-|0");
}

INSTANTIATE_TEST_SUITE_P(Table, CampaignSendRequests,
                         ::testing::Values(RequestCase{"Pause", "pause_requested = 1", Kind::kPaused},
                                           RequestCase{"Cancel", "cancel_requested = 1", Kind::kCancelled},
                                           RequestCase{"CancelWinsOverPause",
                                                       "pause_requested = 1, cancel_requested = 1", Kind::kCancelled}),
                         CaseName());

// Each snapshot is taken during a send. The current recipient is already 'sending' with a
// 'started' attempt row committed, and the previous recipient's result is already stored.
TEST_F(CampaignSendRunner, EachSendFindsTheAnswerBeforeItAndItsOwnAttemptCommitted) {
  add_campaign();
  add_recipient("r1", "k1");
  add_recipient("r2", "k2");
  add_recipient("r3", "k3");
  std::vector<std::string> seen;
  transport_->on_send = [&](const OutboundCampaignMessage& message, int) {
    seen.push_back(text("SELECT group_concat(r.id || '|' || r.status || '|' || coalesce(a.outcome, '-'), ';') FROM "
                        "(SELECT * FROM campaign_recipients ORDER BY id) r LEFT JOIN campaign_attempts a "
                        "ON a.recipient_id = r.id") + " " + message.idempotency_key);
  };

  EXPECT_EQ(run(), JobOutcome::completed());

  EXPECT_EQ(seen, (std::vector<std::string>{
                      "r1|sending|started;r2|pending|-;r3|pending|- campaign:r1:1",
                      "r1|acknowledged|acknowledged;r2|sending|started;r3|pending|- campaign:r2:1",
                      "r1|acknowledged|acknowledged;r2|acknowledged|acknowledged;r3|sending|started campaign:r3:1",
                  }));
  EXPECT_EQ(text("SELECT progress_current FROM jobs"), "3");
}

// What a step after an acceptance does to it: the acceptance is stored however that step ends.
struct AfterAcceptanceCase : NamedCase<AfterAcceptanceCase> {
  const char* setup_sql;
  const char* first;   // status|code|attempts of r1
  const char* second;  // the same of r2
  Kind outcome;
  const char* failure_detail;  // of a Failed outcome, else ""
  std::size_t sends;
};

class CampaignSendAfterAcceptance : public CampaignSendRunner,
                                    public ::testing::WithParamInterface<AfterAcceptanceCase> {};

// r1's acknowledgement must stay committed whether the step after it fails the job or excludes r2.
TEST_P(CampaignSendAfterAcceptance, StoresTheAcceptanceHoweverTheNextStepEnds) {
  const AfterAcceptanceCase& c = GetParam();
  add_campaign();
  add_recipient("r1", "k1");
  add_recipient("r2", "k2");
  exec(c.setup_sql);

  const JobOutcome outcome = run();

  EXPECT_EQ(outcome.kind, c.outcome);
  EXPECT_EQ(outcome.failure.detail, c.failure_detail);
  if (outcome.kind == Kind::kFailed) {
    EXPECT_EQ(outcome.failure.code, "CAMPAIGN_CHECKPOINT_FAILED");
    EXPECT_TRUE(outcome.failure.retryable);
  }
  EXPECT_EQ(recipient("r1"), c.first);
  EXPECT_EQ(recipient("r2"), c.second);
  EXPECT_EQ(transport_->sent.size(), c.sends);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CampaignSendAfterAcceptance,
    ::testing::Values(
        AfterAcceptanceCase{"NextAttemptRefused",
                            "CREATE TRIGGER refuse_r2 BEFORE INSERT ON campaign_attempts WHEN new.recipient_id = 'r2' "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                            "acknowledged|-|1", "pending|-|0", Kind::kFailed, "The send checkpoint could not be saved.",
                            1},
        AfterAcceptanceCase{"NextRecipientExcluded",
                            "INSERT INTO suppression_entries (id, account_id, normalized_destination, reason, source, "
                            "created_at) VALUES ('s1', 'account-1', '+60112', 'manual', 'user', 1)",
                            "acknowledged|-|1", "excluded|suppressed|0", Kind::kCompleted, "", 1},
        AfterAcceptanceCase{"AcceptanceRefused",
                            "CREATE TRIGGER refuse_ack BEFORE UPDATE OF status ON campaign_recipients "
                            "WHEN new.status = 'acknowledged' BEGIN SELECT RAISE(ABORT, 'refused'); END",
                            "sending|-|1", "pending|-|0", Kind::kFailed, "The transport result could not be saved.", 1}),
    CaseName());

// The connection check runs before any recipient. It pauses the campaign with a
// CAMPAIGN_CONNECTION_LOST guard event and leaves r1 pending with no attempts.
TEST_F(CampaignSendRunner, AnAccountNotConnectedPausesBeforeAnyRecipientIsTouched) {
  add_campaign();
  add_recipient("r1", "k1");
  exec("UPDATE messaging_accounts SET connection_state = 'disconnected'");

  EXPECT_EQ(run(), JobOutcome::paused());

  EXPECT_TRUE(transport_->sent.empty());
  EXPECT_EQ(recipient("r1"), "pending|-|0");
  EXPECT_EQ(text("SELECT status FROM campaigns"), "paused");
  EXPECT_EQ(guard_events(), R"({"code":"CAMPAIGN_CONNECTION_LOST"})");
}

// Turns "c1" into a template campaign with the stored configuration `config`: the column only
// demands valid JSON, so a configuration can be stored that does not read.
std::string template_campaign_with(const std::string& config) {
  // The configuration is spliced into the SQL text as it stands, so it must not contain a single
  // quote.
  return "UPDATE campaigns SET delivery_mode = 'meta_template', meta_template_name = 'spring_sale', "
         "meta_template_language = 'en_US', meta_template_config_json = '" + config + "'";
}

struct StartFailureCase : NamedCase<StartFailureCase> {
  const char* payload;
  std::string setup_sql;  // may be empty
  bool with_transport;
  const char* code;
  bool retryable;
};

class CampaignSendStartFailure : public CampaignSendRunner,
                                 public ::testing::WithParamInterface<StartFailureCase> {};

TEST_P(CampaignSendStartFailure, FailsWithItsCodeAndSendsNothing) {
  const StartFailureCase& c = GetParam();
  add_campaign();
  add_recipient("r1", "k1");
  if (!c.setup_sql.empty()) exec(c.setup_sql);
  // Clearing the transports leaves the campaign's transport type with nothing registered.
  if (!c.with_transport) state_.transports.clear();

  const JobOutcome outcome = run(c.payload);

  ASSERT_EQ(outcome.kind, Kind::kFailed);
  EXPECT_EQ(outcome.failure.code, c.code);
  EXPECT_EQ(outcome.failure.retryable, c.retryable);
  EXPECT_FALSE(outcome.failure.detail.empty());
  EXPECT_TRUE(transport_->sent.empty());
  EXPECT_EQ(recipient("r1"), "pending|-|0");
}

INSTANTIATE_TEST_SUITE_P(
    Table, CampaignSendStartFailure,
    ::testing::Values(
        StartFailureCase{"NotJson", "{", "", true, "INVALID_JOB_PAYLOAD", false},
        StartFailureCase{"NoCampaignId", R"({"id":"c1"})", "", true, "INVALID_JOB_PAYLOAD", false},
        StartFailureCase{"CampaignIdNotText", R"({"campaignId":7})", "", true, "INVALID_JOB_PAYLOAD", false},
        StartFailureCase{"CampaignGone", R"({"campaignId":"c9"})", "", true, "CAMPAIGN_NOT_FOUND", false},
        StartFailureCase{"NoTransport", R"({"campaignId":"c1"})", "", false, "TRANSPORT_UNAVAILABLE", true},
        StartFailureCase{"TemplateConfigMemberOfWrongKind", R"({"campaignId":"c1"})",
                         template_campaign_with(R"({"footer":false})"), true,
                         "META_TEMPLATE_CONFIGURATION_INVALID", false},
        StartFailureCase{"TemplateConfigDuplicateMember", R"({"campaignId":"c1"})",
                         template_campaign_with(R"({"footer":"a","footer":"b"})"), true,
                         "META_TEMPLATE_CONFIGURATION_INVALID", false},
        StartFailureCase{"TemplateConfigArrayTooLong", R"({"campaignId":"c1"})",
                         template_campaign_with(R"(["named",[],[],"",[],"extra"])"), true,
                         "META_TEMPLATE_CONFIGURATION_INVALID", false}),
    CaseName());

// r1's variables hold a number. r1 is marked failed with one attempt and nothing is sent. The job
// fails permanently and r2 stays pending.
TEST_F(CampaignSendRunner, UnpreparableTemplateParametersFailTheRecipientAndTheJobForGood) {
  add_campaign();
  add_recipient("r1", "k1", "pending", R"({"name":7})");
  add_recipient("r2", "k2");

  const JobOutcome outcome = run();

  ASSERT_EQ(outcome.kind, Kind::kFailed);
  EXPECT_EQ(outcome.failure.code, "META_TEMPLATE_PARAMETERS_INVALID");
  EXPECT_FALSE(outcome.failure.retryable);
  EXPECT_TRUE(transport_->sent.empty());
  EXPECT_EQ(recipient("r1"), "failed|META_TEMPLATE_PARAMETERS_INVALID|1");
  EXPECT_EQ(recipient("r2"), "pending|-|0");
}

TEST(PermanentRecipientFailure, IsExactExceptForTheRejectedPrefix) {
  // These are exact codes, plus any code that begins with META_REQUEST_REJECTED.
  for (const char* code : {"HARD_FAILURE", "DESTINATION_INVALID", "META_SERVICE_WINDOW_CLOSED",
                           "META_MEDIA_TYPE_OR_SIZE_UNSUPPORTED", "META_REQUEST_REJECTED", "META_REQUEST_REJECTED_X"}) {
    EXPECT_TRUE(campaigns::is_permanent_recipient_failure(code)) << code;
  }
  // Matching is case-sensitive and exact. An added suffix, a code of different case, a shorter
  // prefix and the empty code all fail the check.
  for (const char* code : {"", "hard_failure", "HARD_FAILURE_X", "X_META_REQUEST_REJECTED", "META_REQUEST",
                           "TRANSPORT_UNAVAILABLE"}) {
    EXPECT_FALSE(campaigns::is_permanent_recipient_failure(code)) << code;
  }
}

}  // namespace
}  // namespace lumapost::testing
