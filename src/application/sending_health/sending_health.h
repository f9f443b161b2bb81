// Sending health: a local judgement of how well one account has been sending lately (attempts
// and failures in a window, opt-outs, unknown consent, the campaign queue), and the enforcement
// that pauses the account's scheduled and running campaigns when the verdict asks for it.
//
// Thread-safety: the operations taking `AppState&` lock the database themselves; the lock is not
// re-entrant, so the caller must hold neither it nor an open transaction.
// `build_sending_health_assessment` is a pure function.
#pragma once

#include <string_view>
#include <vector>

#include "application/sending_health/sending_health_records.h"
#include "domain/app_error.h"

namespace lumapost {

struct AppState;

// 0 none, 1 warn, 2 pause, 3 prevent; any other text 0.
int sending_health_action_rank(std::string_view action);

// (failures + ambiguous) in percent of attempts, rounded to two decimals; 0 without attempts.
double sending_health_failure_rate(std::int64_t attempts, std::int64_t failures, std::int64_t ambiguous);

// The verdict: level, effective action, reasons in their fixed order and the heuristic score.
SendingHealthAssessment build_sending_health_assessment(std::string_view account_id, std::int64_t assessed_at,
                                                        SendingHealthSettings settings, SendingHealthMetrics metrics,
                                                        bool authentication_expired);

// An account that has never connected has sent nothing, so no verdict may read "healthy": adds
// the first reason "never_connected" and lifts "healthy" to "attention". The action and the
// score stay, so enforcement is unaffected.
void note_never_connected(SendingHealthAssessment& assessment);

// Assesses one live account of workspace 'local'; writes nothing.
// Validation "account id is invalid" (blank or over 128 characters); NotFound.
[[nodiscard]] Result<SendingHealthAssessment> assess_account_sending_health(AppState& state,
                                                                            std::string_view account_id);

// The assessments of the first 20 live accounts by creation; the first failure fails the list.
[[nodiscard]] Result<std::vector<SendingHealthAssessment>> list_account_sending_health_assessments(AppState& state);

// Assesses, and on "pause" or "prevent" pauses the account's scheduled and running campaigns
// and their jobs, with one campaign event per campaign and one audit row, in one transaction.
// Returns the assessment made before the pause. A second call finds nothing to pause.
[[nodiscard]] Result<SendingHealthAssessment> enforce_account_sending_health(AppState& state,
                                                                             std::string_view account_id);

// Enforces, then: "prevent" -> Conflict "account sending health policy prevents campaign
// finalization"; "pause" -> true (the campaign must start or stay paused); otherwise false.
[[nodiscard]] Result<bool> guard_campaign_finalization_health(AppState& state, std::string_view account_id);

}  // namespace lumapost
