// The campaign list: one page of `CampaignSummary`, newest change first (ties by id), optionally
// of one sending account. Campaigns created by an occasion run are left out (they appear among
// the reports only), and so are archived ones. Reads only; writes nothing and no audit row.
//
// Thread-safety: takes the database lock itself and holds it across the count and the page, so
// the two agree.
#pragma once

#include "application/campaigns/reports/report_records.h"
#include "domain/app_error.h"

namespace lumapost {
struct AppState;
}

namespace lumapost::campaigns {

inline constexpr std::int64_t kMaxCampaignPageSize = 50;
inline constexpr char kInvalidCampaignPageBounds[] = "invalid campaign page bounds";

// Validation kInvalidCampaignPageBounds for `page` < 1 or `page_size` outside 1..50, before the
// database is touched. A row that does not map fails the whole page with its database error.
// REQUIRES: the calling thread does not hold `state.db`'s lock.
[[nodiscard]] Result<CampaignPage<CampaignSummary>> list_campaign_summaries(AppState& state,
                                                                           const CampaignQuery& query);

}  // namespace lumapost::campaigns
