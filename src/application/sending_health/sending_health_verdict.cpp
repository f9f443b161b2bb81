// The pure verdict of the sending-health assessment.
#include <algorithm>
#include <cmath>
#include <limits>

#include "application/sending_health/sending_health.h"

namespace lumapost {
namespace {

// Rounds halves away from zero and saturates at the 64-bit range.
std::int64_t round_saturating(double value) {
  const double rounded = std::round(value);
  // This bound is 2^63 as a double. Casting a value at or beyond it would be undefined, so such
  // values saturate instead.
  if (rounded >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (rounded <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(rounded);
}

}  // namespace

int sending_health_action_rank(std::string_view action) {
  if (action == kHealthActionWarn) return 1;
  if (action == kHealthActionPause) return 2;
  if (action == kHealthActionPrevent) return 3;
  return 0;
}

double sending_health_failure_rate(std::int64_t attempts, std::int64_t failures, std::int64_t ambiguous) {
  if (attempts == 0) return 0.0;
  // Multiplying by 10,000 before rounding and dividing by 100 afterwards keeps two decimals. For
  // example, 4 of 12 attempts gives round(3333.33) = 3333, which becomes 33.33.
  return std::round(static_cast<double>(failures + ambiguous) * 10000.0 / static_cast<double>(attempts)) / 100.0;
}

SendingHealthAssessment build_sending_health_assessment(std::string_view account_id, std::int64_t assessed_at,
                                                        SendingHealthSettings settings, SendingHealthMetrics metrics,
                                                        bool authentication_expired) {
  const double rate = metrics.failure_rate_percent;
  // Below minimum_attempts neither the warning nor the trigger applies, however high the rate is.
  const bool enough = metrics.attempts >= settings.minimum_attempts;
  const bool warning = enough && rate >= static_cast<double>(settings.warning_failure_rate_percent);
  const bool triggered = enough && rate >= static_cast<double>(settings.trigger_failure_rate_percent);

  std::string action(kHealthActionNone);
  std::vector<std::string> reasons;
  if (authentication_expired) {
    reasons.emplace_back("authentication_expired");
    // Expired authentication sets the action first, whatever its rank.
    action = settings.auth_expiry_action;
  }
  if (triggered) {
    reasons.emplace_back("failure_rate_triggered");
    // The failure action replaces only a lower-ranked action, so the stronger of the two wins. For
    // example, auth_expiry_action "prevent" with failure_action "pause" stays "prevent".
    if (sending_health_action_rank(settings.failure_action) > sending_health_action_rank(action)) {
      action = settings.failure_action;
    }
  } else if (warning) {
    reasons.emplace_back("failure_rate_warning");
    // The warning lifts only "none" or unrecognised text to "warn".
    if (sending_health_action_rank(action) < 1) action = kHealthActionWarn;
  }
  if (metrics.unknown_consent > 0) reasons.emplace_back("unknown_consent");
  if (metrics.queue_paused > 0) reasons.emplace_back("queue_paused");

  std::string level = "healthy";
  if (action == kHealthActionPause || action == kHealthActionPrevent) {
    level = "blocked";
  } else if (action == kHealthActionWarn || !reasons.empty()) {
    level = "attention";
  }

  const std::int64_t rounded_rate = round_saturating(rate);
  // Example: 3 unknown consents, 12 opt-outs (capped at 10, giving 20) and a rate of 33.33
  // (rounded to 33) make a penalty of 56. The score is then 100 - 56 = 44, or 70 - 56 = 14 when
  // authentication has expired.
  const std::int64_t penalty = std::min<std::int64_t>(metrics.unknown_consent, 10) +
                               2 * std::min<std::int64_t>(metrics.opt_outs, 10) +
                               std::min<std::int64_t>(rounded_rate, 60);
  const std::int64_t base = authentication_expired ? 70 : 100;
  // Clamping keeps the score within 0 to 100 even when the penalty exceeds the base.
  const std::int64_t score = std::clamp<std::int64_t>(base - penalty, 0, 100);

  SendingHealthAssessment out;
  out.account_id = std::string(account_id);
  out.assessed_at = assessed_at;
  out.level = std::move(level);
  out.local_heuristic_score = score;
  out.effective_action = std::move(action);
  out.reasons = std::move(reasons);
  out.metrics = std::move(metrics);
  out.settings = std::move(settings);
  return out;
}

void note_never_connected(SendingHealthAssessment& assessment) {
  // Inserted at the front, so "never_connected" is always the first reason.
  assessment.reasons.insert(assessment.reasons.begin(), "never_connected");
  if (assessment.level == "healthy") assessment.level = "attention";
}

}  // namespace lumapost
