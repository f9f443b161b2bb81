// Upkeep of a paused campaign's recipient snapshot before it is resumed: rebuilding its unsent
// part from the current contacts, or taking out one unsent recipient. Everything already
// attempted stays as it is, and neither operation changes the campaign's or its job's status:
// resuming sends to whatever is pending.
//
// Both answer the campaign's report (page 1 of 100 recipients), loaded after the change has
// committed and the lock is released; a failure of that load is the result, and the committed
// change stands.
//
// Thread-safety: each operation takes `state.db`'s lock itself, in short holds; all its writes,
// with the status check, run under one hold in one IMMEDIATE transaction with the audit row.
// REQUIRES: the calling thread does not hold that lock.
#pragma once

#include <string>

#include "application/campaigns/reports/report_records.h"
#include "domain/app_error.h"

namespace lumapost {
struct AppState;
}

namespace lumapost::campaigns {

inline constexpr std::int64_t kMaintenanceReportPageSize = 100;

// Loads the stored draft, checks its variants, resolves and classifies its audience (without
// the lock; their errors are the result, also for a campaign that is not paused), then in one
// transaction: NOT_FOUND when the campaign has gone; CONFLICT "only a paused campaign audience
// can be refreshed" unless it is 'paused'; otherwise its pending and send-time-excluded
// recipients (with their attempts) and all its snapshot exclusions are deleted, and each
// classified row whose destination no kept recipient (sending, acknowledged, ambiguous, failed)
// holds is written as a fresh pending recipient or an exclusion. The job's `progress_total`
// becomes the number of recipient rows and `progress_current` the number not pending; the
// campaign's `updated_at` moves; one "campaign.audience_refreshed" event and audit row.
// The id is used untrimmed; a blank one is VALIDATION_ERROR "a campaign is required".
[[nodiscard]] Result<CampaignReportDetail> refresh_campaign_audience(AppState& state, const std::string& campaign_id);

// Deletes recipient `recipient_id` of campaign `campaign_id` if it is pending and was never
// attempted, lowers the job's `progress_total` to the rows left (`progress_current` untouched)
// and writes a "campaign.recipient_removed" audit row; no campaign event, `updated_at` kept.
// Failures: a blank id VALIDATION_ERROR "a campaign recipient is required" before any reading;
// no such campaign NOT_FOUND; not paused CONFLICT "recipients can only be removed while the
// campaign is paused"; no matching unsent recipient (unknown, of another campaign, not pending,
// or attempted) CONFLICT "only an unsent campaign recipient can be removed".
[[nodiscard]] Result<CampaignReportDetail> remove_campaign_recipient(AppState& state, const std::string& campaign_id,
                                                                     const std::string& recipient_id);

}  // namespace lumapost::campaigns
