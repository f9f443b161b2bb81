// The handler of `campaign_send` jobs: one run of a finalised campaign's job. It marks the
// campaign running, settles recipients an interrupted run left 'sending' as ambiguous (they may
// have gone out), checks the account once, then sends to one pending recipient at a time in id
// order: job requests, send-time check, durable attempt, transport call without the lock, stored
// answer, checkpoint. With nothing pending it closes the run (`finish_campaign_run`).
//
// There is no pacing between sends; throttling comes from the sending-health guard and from the
// worker's retry delay after a rate-limited send.
//
// Thread-safety: runs on the worker thread without the database lock; each step takes it for its
// own statements, and the transport call runs unlocked.
#pragma once

#include <string_view>

#include "application/campaigns/send_job.h"

namespace lumapost {
struct AppState;
}

namespace lumapost::campaigns {

// Every failure is a fixed code and English sentence; see the .cpp for the table.
[[nodiscard]] CampaignRunOutcome run_campaign_send_job(AppState& state, std::string_view job_id,
                                                       std::string_view payload_json);

}  // namespace lumapost::campaigns
