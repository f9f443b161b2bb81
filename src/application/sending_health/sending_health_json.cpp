/*
 * Turns sending-health assessments into ordered JSON objects whose keys are the records' camelCase
 * names, with metrics and settings nested under their own keys. The list form maps each assessment
 * through the single form.
 */
#include "application/sending_health/sending_health_json.h"

namespace lumapost {

using Json = nlohmann::ordered_json;

Json sending_health_assessment_json(const SendingHealthAssessment& a) {
  Json metrics;
  metrics["attempts"] = a.metrics.attempts;
  metrics["failures"] = a.metrics.failures;
  metrics["ambiguous"] = a.metrics.ambiguous;
  metrics["failureRatePercent"] = a.metrics.failure_rate_percent;
  metrics["replies"] = a.metrics.replies;
  metrics["optOuts"] = a.metrics.opt_outs;
  metrics["unknownConsent"] = a.metrics.unknown_consent;
  metrics["queuePending"] = a.metrics.queue_pending;
  metrics["queueRunning"] = a.metrics.queue_running;
  metrics["queuePaused"] = a.metrics.queue_paused;
  Json settings;
  settings["windowHours"] = a.settings.window_hours;
  settings["minimumAttempts"] = a.settings.minimum_attempts;
  settings["warningFailureRatePercent"] = a.settings.warning_failure_rate_percent;
  settings["triggerFailureRatePercent"] = a.settings.trigger_failure_rate_percent;
  settings["failureAction"] = a.settings.failure_action;
  settings["authExpiryAction"] = a.settings.auth_expiry_action;
  // ordered_json keeps insertion order, so the top-level keys come out in this order, with metrics
  // and settings last.
  Json j;
  j["accountId"] = a.account_id;
  j["assessedAt"] = a.assessed_at;
  j["level"] = a.level;
  j["localHeuristicScore"] = a.local_heuristic_score;
  j["effectiveAction"] = a.effective_action;
  j["reasons"] = a.reasons;
  j["metrics"] = std::move(metrics);
  j["settings"] = std::move(settings);
  return j;
}

Json sending_health_assessments_json(const std::vector<SendingHealthAssessment>& assessments) {
  // Starting from Json::array() makes an empty input write [] rather than null.
  Json list = Json::array();
  for (const auto& a : assessments) list.push_back(sending_health_assessment_json(a));
  return list;
}

}  // namespace lumapost
