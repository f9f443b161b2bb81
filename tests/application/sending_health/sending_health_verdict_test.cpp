/*
 * Table-driven tests of the verdict, which needs no database. build_sending_health_assessment
 * turns settings, metrics and the authentication flag into a level, an effective action, reasons
 * and a heuristic score. Also checks the rate helper, the action ranking and the JSON member
 * order.
 */
#include <gtest/gtest.h>

#include "application/sending_health/sending_health.h"
#include "commands/accounts/accounts_json.h"
#include "support/named_case.h"

namespace lumapost::testing {
namespace {

// One table row: the first nine fields feed the metrics and settings, the computed rate is
// compared with `rate`, and the last four are the expected verdict.
struct VerdictCase : NamedCase<VerdictCase> {
  std::int64_t attempts, failures, ambiguous;
  std::int64_t unknown_consent, opt_outs, queue_paused;
  bool auth_expired;
  const char* auth_action;
  const char* failure_action;
  double rate;
  const char* level;
  const char* action;
  std::vector<std::string> reasons;
  std::int64_t score;
};

class SendingHealthVerdict : public ::testing::TestWithParam<VerdictCase> {};

// The rate comes from sending_health_failure_rate, as in the real path, before it is passed to the
// verdict. The account is "acc", assessed at 42.
TEST_P(SendingHealthVerdict, FollowsTheThresholds) {
  const auto& c = GetParam();
  SendingHealthSettings settings;
  settings.auth_expiry_action = c.auth_action;
  settings.failure_action = c.failure_action;
  SendingHealthMetrics metrics;
  metrics.attempts = c.attempts;
  metrics.failures = c.failures;
  metrics.ambiguous = c.ambiguous;
  metrics.failure_rate_percent = sending_health_failure_rate(c.attempts, c.failures, c.ambiguous);
  metrics.unknown_consent = c.unknown_consent;
  metrics.opt_outs = c.opt_outs;
  metrics.queue_paused = c.queue_paused;
  const auto a = build_sending_health_assessment("acc", 42, settings, metrics, c.auth_expired);
  EXPECT_DOUBLE_EQ(a.metrics.failure_rate_percent, c.rate);
  EXPECT_EQ(a.level, c.level);
  EXPECT_EQ(a.effective_action, c.action);
  EXPECT_EQ(a.reasons, c.reasons);
  EXPECT_EQ(a.local_heuristic_score, c.score);
}

// TriggerExactly: (2+1)/12 = 25% meets the trigger and blocks. With 8 attempts, 62.5% gives no
// reason because it is below the minimum, but the score still drops to 40. OneInThree shows the
// rate rounded to 33.33 but gives no reason, with 3 attempts. Actions combine by taking the higher
// one: auth warn with a prevent trigger gives prevent, and a warning never lowers an auth pause.
// In ScoreNeverBelowZero, auth under warn only yields attention and warn, and the score stops at
// 0.
INSTANTIATE_TEST_SUITE_P(
    Table, SendingHealthVerdict,
    ::testing::Values(
        VerdictCase{"FreshAccount", 0, 0, 0, 0, 0, 0, false, "pause", "pause", 0.0, "healthy", "none", {}, 100},
        VerdictCase{"BelowMinimumStillScored", 8, 5, 0, 0, 0, 0, false, "pause", "pause", 62.5, "healthy", "none", {}, 40},
        VerdictCase{"TriggerExactly", 12, 2, 1, 0, 0, 0, false, "pause", "pause", 25.0, "blocked", "pause",
                    {"failure_rate_triggered"}, 75},
        VerdictCase{"JustBelowTrigger", 100, 24, 0, 0, 0, 0, false, "pause", "pause", 24.0, "attention", "warn",
                    {"failure_rate_warning"}, 76},
        VerdictCase{"WarningExactly", 10, 1, 0, 0, 0, 0, false, "pause", "prevent", 10.0, "attention", "warn",
                    {"failure_rate_warning"}, 90},
        VerdictCase{"JustBelowWarning", 1000, 99, 0, 0, 0, 0, false, "pause", "pause", 9.9, "healthy", "none", {}, 90},
        VerdictCase{"OneInThree", 3, 1, 0, 0, 0, 0, false, "pause", "pause", 33.33, "healthy", "none", {}, 67},
        VerdictCase{"AuthWarnThenPrevent", 10, 3, 0, 0, 0, 0, true, "warn", "prevent", 30.0, "blocked", "prevent",
                    {"authentication_expired", "failure_rate_triggered"}, 40},
        VerdictCase{"AuthPauseNotLoweredByWarning", 10, 1, 0, 0, 0, 0, true, "pause", "pause", 10.0, "blocked", "pause",
                    {"authentication_expired", "failure_rate_warning"}, 60},
        VerdictCase{"TriggerDoesNotLowerPrevent", 10, 5, 0, 0, 0, 0, true, "prevent", "warn", 50.0, "blocked", "prevent",
                    {"authentication_expired", "failure_rate_triggered"}, 20},
        VerdictCase{"UnknownConsentOnly", 0, 0, 0, 3, 0, 0, false, "pause", "pause", 0.0, "attention", "none",
                    {"unknown_consent"}, 97},
        VerdictCase{"QueuePausedOnly", 0, 0, 0, 0, 0, 1, false, "pause", "pause", 0.0, "attention", "none",
                    {"queue_paused"}, 100},
        VerdictCase{"ScorePenalties", 8, 1, 0, 25, 3, 0, false, "pause", "pause", 12.5, "attention", "none",
                    {"unknown_consent"}, 71},
        VerdictCase{"ScoreNeverBelowZero", 5, 5, 0, 50, 50, 0, true, "warn", "pause", 100.0, "attention", "warn",
                    {"authentication_expired", "unknown_consent"}, 0}),
    CaseName());

// Matching is exact: a word with different case ranks 0, the same as none.
TEST(SendingHealthActionRank, OrdersTheVocabulary) {
  EXPECT_EQ(sending_health_action_rank("none"), 0);
  EXPECT_EQ(sending_health_action_rank("warn"), 1);
  EXPECT_EQ(sending_health_action_rank("pause"), 2);
  EXPECT_EQ(sending_health_action_rank("prevent"), 3);
  EXPECT_EQ(sending_health_action_rank("Pause"), 0);
}

// With empty settings and metrics, the defaults show a 24-hour window, minimum 10 attempts, a 10%
// warning, a 25% trigger, and pause for both actions.
TEST(SendingHealthJson, WritesTheMembersInOrder) {
  const auto a = build_sending_health_assessment("acc", 42, {}, {}, false);
  EXPECT_EQ(to_json_text(a),
            R"({"accountId":"acc","assessedAt":42,"level":"healthy","localHeuristicScore":100,"effectiveAction":"none",)"
            R"("reasons":[],"metrics":{"attempts":0,"failures":0,"ambiguous":0,"failureRatePercent":0.0,"replies":0,)"
            R"("optOuts":0,"unknownConsent":0,"queuePending":0,"queueRunning":0,"queuePaused":0},)"
            R"("settings":{"windowHours":24,"minimumAttempts":10,"warningFailureRatePercent":10,)"
            R"("triggerFailureRatePercent":25,"failureAction":"pause","authExpiryAction":"pause"}})");
}

}  // namespace
}  // namespace lumapost::testing
