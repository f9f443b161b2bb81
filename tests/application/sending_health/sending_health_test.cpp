/*
 * Tests the per-account sending health assessment against a real database. Fixture helpers seed
 * accounts, campaigns with optional leased jobs, and attempts aged relative to the test clock. The
 * tests then check the metrics and verdict from assess_account_sending_health, the rows that
 * enforce_account_sending_health writes or leaves alone, the finalisation guard, the list call,
 * and the query plans of the windowed counts.
 */
#include <gtest/gtest.h>

#include "application/app_state.h"
#include "application/accounts/account_lifecycle.h"
#include "application/accounts/account_registry.h"
#include "application/sending_health/internal/health_queries.h"
#include "application/sending_health/sending_health.h"
#include "support/expected_matchers.h"
#include "support/test_app.h"

namespace lumapost::testing {
namespace {

// Helpers build SQL by joining strings, so ids must not contain quotes.
class SendingHealth : public TestAppFixture {
 protected:
  // Inserts a live account and its health settings row. `code` is spliced into the SQL unquoted,
  // so callers pass a quoted literal or NULL.
  std::string account(const std::string& id, const std::string& connection_state = "connected",
                      const std::string& code = "NULL") {
    exec("INSERT INTO messaging_accounts (id, workspace_id, display_name, transport_type, connection_state, "
         "last_error_code, last_connected_at, created_at, updated_at) VALUES ('" + id +
         "', 'local', 'n', 'scripted', '" + connection_state + "', " + code + ", 1, 1, 1);"
         "INSERT INTO account_sending_health_settings (account_id, updated_at) VALUES ('" + id + "', 1);");
    return id;
  }
  // An empty job_status seeds no job. Otherwise a job 'j-<id>' is inserted with a lease far in the
  // future, and archived sets archived_at to 5.
  void campaign(const std::string& id, const std::string& account_id, const std::string& status,
                const std::string& job_status = "", bool archived = false) {
    const std::string job = job_status.empty() ? "NULL" : "'j-" + id + "'";
    if (!job_status.empty()) {
      // Running jobs must hold a lease.
      exec("INSERT INTO jobs (id, workspace_id, job_type, status, lease_owner, lease_until, created_at, updated_at) "
           "VALUES ('j-" + id + "', 'local', 'campaign.send', '" + job_status + "', 'worker', 9999999999999, 1, 1)");
    }
    exec("INSERT INTO campaigns (id, workspace_id, account_id, name, status, created_at, updated_at, job_id, "
         "archived_at) VALUES ('" + id + "', 'local', '" + account_id + "', 'c', '" + status + "', 1, 1, " + job +
         ", " + (archived ? "5" : "NULL") + ")");
  }
  // `n` attempts on campaign `c` with `outcome`, attempted `age_ms` before now.
  void attempts(const std::string& c, int n, const std::string& outcome, std::int64_t age_ms = 1000) {
    // The recipient id joins campaign, outcome, index and age, so repeated calls don't collide;
    // for example, attempts("c1", 2, "failed") makes c1-failed0-1000 and c1-failed1-1000. Each
    // recipient gets a single attempt number 1.
    for (int i = 0; i < n; ++i) {
      const std::string r = c + "-" + outcome + std::to_string(i) + "-" + std::to_string(age_ms);
      exec("INSERT INTO campaign_recipients (id, campaign_id, destination_normalized, consent_snapshot, status) "
           "VALUES ('" + r + "', '" + c + "', '" + r + "', 'opted_in', 'sent');"
           "INSERT INTO campaign_attempts (id, recipient_id, idempotency_key, attempt_number, outcome, attempted_at) "
           "VALUES ('a" + r + "', '" + r + "', 'k" + r + "', 1, '" + outcome + "', " +
           std::to_string(clock_->now_ms() - age_ms) + ")");
    }
  }
};

// Worked case for a 24-hour window. c1 has 9 sent and 2 failed attempts, and the archived c2 has 1
// ambiguous, giving 12 attempts. The rate is (2 failures + 1 ambiguous) / 12 = 25%. The five
// 25-hour-old failures fall outside the window.
TEST_F(SendingHealth, CountsTheWindowAndTheQueue) {
  account("acc");
  campaign("c1", "acc", "running", "running");
  campaign("c2", "acc", "paused", "paused", /*archived=*/true);
  attempts("c1", 9, "sent");
  attempts("c1", 2, "failed");
  attempts("c2", 1, "ambiguous");
  attempts("c1", 5, "failed", 25 * 3'600'000LL);  // outside the 24-hour window
  exec("INSERT INTO consent_records (id, account_id, normalized_destination, state, source, recorded_at) VALUES "
       "('k1', 'acc', 'd1', 'opted_out', 's', " + std::to_string(clock_->now_ms() - 10) + "),"
       "('k2', 'acc', 'd2', 'unknown', 's', 1), ('k3', 'acc', 'd3', 'unknown', 's', 1),"
       "('k4', 'acc', 'd3', 'opted_in', 's', 2), ('k5', 'acc', 'd4', 'opted_in', 's', 3),"
       "('k6', 'acc', 'd4', 'unknown', 's', 3);"
       "UPDATE campaign_recipients SET replied_at = " + std::to_string(clock_->now_ms()) + " WHERE id LIKE 'c1-sent0%';");
  auto a = assess_account_sending_health(state_, "acc");
  ASSERT_THAT(a, IsOk());
  // Members in order are attempts, failures, ambiguous, rate, replies, opt-outs, unknown consent,
  // queue pending, running and paused. There is 1 reply (c1-sent0) and 1 recent opt-out (d1).
  // Unknown consent is 2: d2 is unknown, d3 later opted in, and d4's two records share one time.
  // The running c1 and paused c2 fill the queue counts, and 25% with 12 attempts gives pause.
  EXPECT_EQ(a->metrics, (SendingHealthMetrics{12, 2, 1, 25.0, 1, 1, 2, 0, 1, 0}));
  EXPECT_EQ(a->effective_action, "pause");
  EXPECT_EQ(a->assessed_at, clock_->now_ms());
}

// Every attempt counts (a recipient retried twice counts twice), from the window start itself
// on, and only on the account's own campaigns.
TEST_F(SendingHealth, CountsEachAttemptOfTheAccountFromTheWindowStart) {
  account("acc");
  account("other");
  campaign("c1", "acc", "completed");
  campaign("c9", "other", "completed");
  attempts("c1", 1, "failed", 24 * 3'600'000LL);      // exactly at the window start
  attempts("c1", 1, "sent", 24 * 3'600'000LL + 1);    // one millisecond before it
  attempts("c9", 3, "failed");
  // Copies each c1-failed attempt as a second, ambiguous attempt at now. The one failed recipient
  // then has two attempts. The c1 sent attempt lies 1 ms before the window and c9 belongs to
  // another account, so neither counts.
  exec("INSERT INTO campaign_attempts (id, recipient_id, idempotency_key, attempt_number, outcome, attempted_at) "
       "SELECT 'retry-' || id, recipient_id, 'retry-' || idempotency_key, 2, 'ambiguous', " +
       std::to_string(clock_->now_ms()) + " FROM campaign_attempts WHERE recipient_id LIKE 'c1-failed%'");
  auto a = assess_account_sending_health(state_, "acc");
  ASSERT_THAT(a, IsOk());
  EXPECT_EQ(a->metrics.attempts, 2);
  EXPECT_EQ(a->metrics.failures, 1);
  EXPECT_EQ(a->metrics.ambiguous, 1);
}

// A blank id and a 129-character id fail validation. A 128-character id passes and reaches the
// lookup, which finds nothing. An archived account is also not found.
TEST_F(SendingHealth, ChecksTheIdAndTheAccount) {
  account("gone");
  exec("UPDATE messaging_accounts SET archived_at = 9 WHERE id = 'gone'");
  EXPECT_THAT(assess_account_sending_health(state_, "  "), IsError(ErrorKind::kValidation, "account id is invalid"));
  EXPECT_THAT(assess_account_sending_health(state_, std::string(129, 'a')),
              IsError(ErrorKind::kValidation, "account id is invalid"));
  EXPECT_THAT(assess_account_sending_health(state_, "gone"), IsErrorKind(ErrorKind::kNotFound));
  EXPECT_THAT(assess_account_sending_health(state_, std::string(128, 'a')), IsErrorKind(ErrorKind::kNotFound));
}

// Expired, awaiting_authentication, and error with AUTHENTICATION_REQUIRED each read as expired
// authentication and pause. The account "code" has no settings row, yet it still pauses under the
// default action. An error with any other code here stays healthy.
TEST_F(SendingHealth, AuthenticationExpiryFromStateOrCode) {
  account("e", "expired");
  account("aa", "awaiting_authentication");
  account("code", "error", "'AUTHENTICATION_REQUIRED'");
  account("net", "error", "'NETWORK_ERROR'");
  exec("DELETE FROM account_sending_health_settings WHERE account_id = 'code'");
  for (const char* id : {"e", "aa", "code"}) {
    auto a = assess_account_sending_health(state_, id);
    ASSERT_THAT(a, IsOk());
    EXPECT_EQ(a->reasons, std::vector<std::string>{"authentication_expired"}) << id;
    EXPECT_EQ(a->effective_action, "pause") << id;
  }
  auto net = assess_account_sending_health(state_, "net");
  ASSERT_THAT(net, IsOk());
  EXPECT_EQ(net->level, "healthy");
}

// Regression: an account that had never connected read "healthy" beside its error.
TEST_F(SendingHealth, ANeverConnectedAccountIsNeverHealthy) {
  struct Case {
    const char* id;
    const char* state;
    const char* level;
    std::vector<std::string> reasons;
    const char* action;
  };
  // A not_configured or error account without a code only gets attention and no action. Awaiting
  // authentication also adds expired authentication, which blocks and pauses.
  const Case cases[] = {
      {"fresh", "not_configured", "attention", {"never_connected"}, "none"},
      {"ghost", "error", "attention", {"never_connected"}, "none"},
      {"waiting", "awaiting_authentication", "blocked", {"never_connected", "authentication_expired"}, "pause"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    account(c.id, c.state);
    exec(std::string("UPDATE messaging_accounts SET last_connected_at = NULL WHERE id = '") + c.id + "'");
    auto a = assess_account_sending_health(state_, c.id);
    ASSERT_THAT(a, IsOk());
    EXPECT_EQ(a->level, c.level);
    EXPECT_EQ(a->reasons, c.reasons);
    EXPECT_EQ(a->effective_action, c.action);
  }
  // A never-connected account has nothing to pause: the verdict alone changes.
  ASSERT_THAT(enforce_account_sending_health(state_, "fresh"), IsOk());
  // No audit event is written for an account with nothing to pause.
  EXPECT_EQ(count("SELECT count(*) FROM audit_events"), 0);
}

// c1's running job keeps running but gets pause_requested set. The pending jobs of c2 and c3, and
// of the archived c4, become paused. Campaigns c1, c2 and c3 end paused, and c4 stays scheduled.
// Only c1 and c2 change status, so only they get events, and one audit event covers the account.
// c5 belongs to another account and is untouched. The second call finds nothing left to pause and
// adds no rows.
TEST_F(SendingHealth, EnforcementPausesRunningCampaignsOnce) {
  account("acc", "expired");
  account("other", "expired");
  campaign("c1", "acc", "running", "running");
  campaign("c2", "acc", "scheduled", "pending");
  campaign("c3", "acc", "paused", "pending");
  campaign("c4", "acc", "scheduled", "pending", /*archived=*/true);
  campaign("c5", "other", "running", "running");
  auto first = enforce_account_sending_health(state_, "acc");
  ASSERT_THAT(first, IsOk());
  EXPECT_EQ(first->effective_action, "pause");
  EXPECT_EQ(first->metrics.queue_running, 1);  // measured before the pause
  EXPECT_EQ(text("SELECT group_concat(id || ':' || status, ',') FROM (SELECT id, status FROM campaigns ORDER BY id)"),
            "c1:paused,c2:paused,c3:paused,c4:scheduled,c5:running");
  EXPECT_EQ(text("SELECT group_concat(id || ':' || status || ':' || pause_requested, ',') FROM "
                 "(SELECT id, status, pause_requested FROM jobs ORDER BY id)"),
            "j-c1:running:1,j-c2:paused:0,j-c3:paused:0,j-c4:paused:0,j-c5:running:0");
  EXPECT_EQ(text("SELECT group_concat(campaign_id || summary_json, ',') FROM (SELECT campaign_id, summary_json "
                 "FROM campaign_events WHERE event_type = 'campaign.sending_health_paused' ORDER BY campaign_id)"),
            R"(c1{"action":"pause"},c2{"action":"pause"})");
  EXPECT_EQ(text("SELECT event_type || '|' || entity_type || '|' || entity_id || '|' || actor_type || '|' || "
                 "coalesce(actor_id, '-') || '|' || summary_json_redacted || '|' || event_category FROM audit_events"),
            "sending_health.campaigns_paused|messaging_account|acc|system|-|{}|sending_setting");
  ASSERT_THAT(enforce_account_sending_health(state_, "acc"), IsOk());
  EXPECT_EQ(count("SELECT count(*) FROM campaign_events"), 2);
  EXPECT_EQ(count("SELECT count(*) FROM audit_events"), 1);
}

// With the warn action, expired authentication only raises attention and the running job keeps
// going. "idle" has only a paused campaign whose job stays pending. Neither call writes an audit
// event.
TEST_F(SendingHealth, WarnAndNothingToPauseWriteNothing) {
  account("warned", "expired");
  exec("UPDATE account_sending_health_settings SET auth_expiry_action = 'warn'");
  campaign("c1", "warned", "running", "running");
  auto warned = enforce_account_sending_health(state_, "warned");
  ASSERT_THAT(warned, IsOk());
  EXPECT_EQ(warned->level, "attention");
  account("idle", "expired");
  campaign("c2", "idle", "paused", "pending");
  ASSERT_THAT(enforce_account_sending_health(state_, "idle"), IsOk());
  EXPECT_EQ(text("SELECT group_concat(status, ',') FROM (SELECT status FROM jobs ORDER BY id)"), "running,pending");
  EXPECT_EQ(count("SELECT count(*) FROM audit_events"), 0);
}

// The guard returns false for a healthy account and true after pausing under the pause action.
// Under prevent it returns a conflict, yet the prevented account's scheduled campaign is still
// left paused.
TEST_F(SendingHealth, FinalisationGuard) {
  account("ok");
  account("paused", "expired");
  account("prevented", "expired");
  exec("UPDATE account_sending_health_settings SET auth_expiry_action = 'prevent' WHERE account_id = 'prevented'");
  campaign("c1", "prevented", "scheduled", "pending");
  EXPECT_THAT(guard_campaign_finalization_health(state_, "ok"), IsOkAndHolds(false));
  EXPECT_THAT(guard_campaign_finalization_health(state_, "paused"), IsOkAndHolds(true));
  EXPECT_THAT(guard_campaign_finalization_health(state_, "prevented"),
              IsError(ErrorKind::kConflict, "account sending health policy prevents campaign finalization"));
  EXPECT_EQ(text("SELECT status FROM campaigns WHERE id = 'c1'"), "paused");
}

// Recording a state that expires authentication runs enforcement inside the same write, so the
// running campaign is paused.
TEST_F(SendingHealth, AStateWriteThatExpiresAuthenticationPausesCampaigns) {
  account("acc");
  campaign("c1", "acc", "running", "running");
  ASSERT_THAT(record_account_connection_state(state_, "acc", "awaiting_authentication", std::nullopt, std::nullopt),
              IsOk());
  EXPECT_EQ(text("SELECT status FROM campaigns"), "paused");
}

// All three accounts share created_at 1, yet "a" comes before "b" though it was inserted second.
// The archived "z" is left out.
TEST_F(SendingHealth, ListAssessesLiveAccountsInCreationOrder) {
  account("b");
  account("a");
  account("z");
  exec("UPDATE messaging_accounts SET archived_at = 3 WHERE id = 'z'");
  auto list = list_account_sending_health_assessments(state_);
  ASSERT_THAT(list, IsOk());
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].account_id, "a");
  EXPECT_EQ((*list)[1].account_id, "b");
}

// The windowed counts must seek their rows through their indexes and never scan a table: the
// attempts from the account's campaigns to each recipient's attempts since the window start.
TEST_F(SendingHealth, WindowedQueriesUseTheWindowIndexes) {
  struct PlanCase {
    std::string_view sql;
    const char* index;
  };
  const PlanCase cases[] = {
      {sending_health_internal::kAttemptsSql, "idx_campaigns_account_history"},
      {sending_health_internal::kAttemptsSql, "idx_campaign_attempts_recipient_window"},
      {sending_health_internal::kRepliesSql, "idx_campaign_recipients_reply_window"},
      {sending_health_internal::kOptOutsSql, "idx_consent_records_health_window"},
  };
  for (const auto& c : cases) {
    // The lock is held for the whole prepare-and-step loop of each case.
    auto db = state_.db->lock();
    auto plan = db->prepare("EXPLAIN QUERY PLAN " + std::string(c.sql));
    ASSERT_THAT(plan, IsOk());
    std::string details;
    while (true) {
      auto row = plan->step();
      ASSERT_THAT(row, IsOk());
      if (!*row) break;
      details += plan->column_text(3) + "\n";
    }
    EXPECT_NE(details.find(std::string("USING COVERING INDEX ") + c.index), std::string::npos) << details;
    EXPECT_EQ(details.find("SCAN"), std::string::npos) << details;
  }
}

}  // namespace
}  // namespace lumapost::testing
