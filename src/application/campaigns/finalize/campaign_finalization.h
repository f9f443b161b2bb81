// `finalize_campaign_snapshot`: the last step of composing a campaign. Everything is checked
// again, the draft is saved, and one transaction freezes the recipients and exclusions and
// queues (or re-arms) the campaign's send job.
//
// In order, the first failure ending the call:
//   acknowledgement ("campaign safety acknowledgement is required"), the draft and variant
//   checks, the sending-health guard (which commits its own pauses), the account (NOT_FOUND;
//   AUTHENTICATION_REQUIRED "messaging account must be connected"), its transport
//   (TRANSPORT_UNAVAILABLE "transport adapter unavailable" / "transport does not support text"),
//   the attachment (NOT_FOUND; TRANSPORT_UNAVAILABLE "transport does not support the selected
//   attachment"; for template campaigns VALIDATION_ERROR "Meta template headers support image,
//   video, or document attachments only" / "the reusable attachment must match the approved Meta
//   header type"), the audience and its block reasons (CONFLICT "campaign safety checks blocked
//   finalization: " and the reasons joined by ","), the due time (VALIDATION_ERROR "scheduled
//   time cannot be in the past" when more than 60,000 ms before now), then the draft save.
// Nothing but the health guard's own pauses is written before the draft save. After it, the
// snapshot transaction checks the campaign again: unless it is still 'draft' or 'scheduled' and
// its job is not running (the worker may have claimed it meanwhile), CONFLICT "only a draft or
// scheduled campaign can be edited", and the saved draft stays with its old snapshot and job.
//
// Result: 'paused' when sending health asks for a pause (job 'paused'), 'scheduled' when due
// later, else 'running' (job 'pending'); a re-finalised scheduled campaign keeps its job id and
// its job is re-armed. Answers the campaign's summary, read after the commit.
//
// Thread-safety: takes `state.db`'s lock itself in short spans (the transport's `capabilities` is
// called under it). REQUIRES: the calling thread does not hold it.
#pragma once

#include <string_view>

#include "application/campaigns/campaign_summary.h"
#include "application/campaigns/drafts/draft_records.h"
#include "domain/app_error.h"

namespace lumapost {
struct AppState;
}

namespace lumapost::campaigns {

// The largest distance into the past a due time may lie, in ms.
inline constexpr std::int64_t kDueTimeGraceMs = 60'000;

// The start of the CONFLICT detail when the audience's block reasons refuse the campaign; the
// reasons follow, joined by ",".
inline constexpr std::string_view kFinalizationBlockedPrefix = "campaign safety checks blocked finalization: ";

[[nodiscard]] Result<CampaignSummary> finalize_campaign_snapshot(AppState& state, FinalizeCampaignInput input);

}  // namespace lumapost::campaigns
