// The user's control of a finalised campaign behind the `control_campaign` command: pause,
// resume, cancel and restart. The campaign row and its `campaign_send` job change together in one
// transaction; a running job is never stopped here, it is asked to pause or cancel and the send
// runner honours the request after the send in flight.
//
//   action   campaign must be                  job must be                     campaign becomes
//   pause    scheduled, running                any                             paused
//   resume   paused                            any                             running
//   cancel   paused, scheduled, running        any                             cancelled
//   restart  failed, completed, cancelled      failed, completed, cancelled    running, next run
//
// Restart needs `confirmed`; resume and restart first ask the account's sending health.
//
// Thread-safety: takes the database lock itself; safe from any thread.
#pragma once

#include <cstdint>
#include <string>

#include "application/campaigns/campaign_summary.h"
#include "domain/app_error.h"

namespace lumapost {
struct AppState;
}

namespace lumapost::campaigns {

// JSON form: {campaignId: string, action: string, confirmed?: boolean (false)}.
struct CampaignControlInput {
  std::string campaign_id;
  std::string action;  // compared exactly: "pause", "resume", "cancel" or "restart"
  bool confirmed = false;
};

// Carries out the action and answers the campaign's summary read after the commit. In order, the
// first failure ends the call:
//   - Validation "unsupported campaign action"; Validation "campaign restart requires
//     confirmation" (restart only) — both before anything is read;
//   - resume and restart: NotFound for an unknown campaign; the sending-health guard's Conflict
//     "account sending health policy prevents campaign finalization", or Conflict "account sending
//     health policy keeps this campaign paused" on a pause verdict (what the enforcement paused
//     stays committed);
//   - in the transaction: NotFound (unknown, archived, other workspace); Conflict "campaign has no
//     persistent job"; Conflict "campaign action is invalid for its current status"; for restart
//     Conflict "campaign queue must finish stopping before restart" while the job is not failed,
//     completed or cancelled; a missing job row is a database error.
// A failure in the transaction writes nothing. Success writes one `campaign_events` row and one
// audit row, both "campaign." followed by the action.
// REQUIRES: the calling thread does not hold `state.db`'s lock.
[[nodiscard]] Result<CampaignSummary> apply_campaign_action(AppState& state, CampaignControlInput input);

// Start-up and requested recovery: every recipient left 'sending' (of any campaign) becomes
// 'ambiguous' with INTERRUPTED_AMBIGUOUS and `final_checked_at` now, so no run sends it again.
// Attempts, campaigns and jobs are left to their own recovery. Answers the rows changed.
// REQUIRES: the calling thread does not hold `state.db`'s lock.
[[nodiscard]] Result<std::uint64_t> recover_interrupted_campaign_sends(AppState& state);

}  // namespace lumapost::campaigns
