// Records of the sending-health assessment. Plain values owned by the caller; safe to copy and
// move between threads. The JSON forms write the members with the camelCase names beside them,
// in declaration order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumapost {

inline constexpr std::string_view kHealthActionNone = "none";
inline constexpr std::string_view kHealthActionWarn = "warn";
inline constexpr std::string_view kHealthActionPause = "pause";
inline constexpr std::string_view kHealthActionPrevent = "prevent";

// An account's thresholds; the defaults are those of an account without a settings row.
struct SendingHealthSettings {
  std::int64_t window_hours = 24;                  // "windowHours"
  std::int64_t minimum_attempts = 10;              // "minimumAttempts"
  std::int64_t warning_failure_rate_percent = 10;  // "warningFailureRatePercent"
  std::int64_t trigger_failure_rate_percent = 25;  // "triggerFailureRatePercent"
  std::string failure_action = "pause";            // "failureAction"
  std::string auth_expiry_action = "pause";        // "authExpiryAction"
  bool operator==(const SendingHealthSettings&) const = default;
};

struct SendingHealthMetrics {
  std::int64_t attempts = 0;          // "attempts": campaign send attempts in the window
  std::int64_t failures = 0;          // "failures": outcome 'failed'
  std::int64_t ambiguous = 0;         // "ambiguous": outcome 'ambiguous'
  double failure_rate_percent = 0.0;  // "failureRatePercent": two decimals
  std::int64_t replies = 0;           // "replies"
  std::int64_t opt_outs = 0;          // "optOuts"
  std::int64_t unknown_consent = 0;   // "unknownConsent": no window
  std::int64_t queue_pending = 0;     // "queuePending": no window
  std::int64_t queue_running = 0;     // "queueRunning"
  std::int64_t queue_paused = 0;      // "queuePaused"
  bool operator==(const SendingHealthMetrics&) const = default;
};

struct SendingHealthAssessment {
  std::string account_id;               // "accountId"
  std::int64_t assessed_at = 0;         // "assessedAt"
  std::string level;                    // "level": healthy, attention, blocked
  std::int64_t local_heuristic_score = 0;  // "localHeuristicScore": 0 to 100
  std::string effective_action;         // "effectiveAction": none, warn, pause, prevent
  std::vector<std::string> reasons;     // "reasons"
  SendingHealthMetrics metrics;         // "metrics"
  SendingHealthSettings settings;       // "settings"
};

}  // namespace lumapost
