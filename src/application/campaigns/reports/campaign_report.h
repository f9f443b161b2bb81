// Campaign reports, built on demand from the snapshot, the attempts and the run reports; nothing
// is stored for them. Reads only; writes nothing and no audit row.
//
// Thread-safety: each operation takes and releases the database lock itself, in separate holds
// (the campaign summary, the rest of the report summary, the recipient page with the runs), so
// the parts of one report may come from moments a send step apart.
// REQUIRES for every call: the calling thread does not hold `state.db`'s lock.
#pragma once

#include <string>

#include "application/campaigns/reports/report_records.h"
#include "domain/app_error.h"

namespace lumapost {
struct AppState;
}

namespace lumapost::campaigns {

inline constexpr char kInvalidReportPageBounds[] = "invalid campaign report page bounds";
inline constexpr char kInvalidReportQuery[] = "invalid campaign report query";
inline constexpr std::int64_t kMaxReportRecipientPageSize = 200;

// The report summary of campaign `campaign_id` (used exactly as given). NotFound when there is
// no such campaign in workspace 'local' or it is archived.
[[nodiscard]] Result<CampaignReportSummary> load_campaign_report_summary(AppState& state,
                                                                         const std::string& campaign_id);

// The started campaigns (running, paused, completed, failed, cancelled; occasion runs' included),
// newest change first, ties by id. Validation kInvalidReportPageBounds for `page` < 1 or
// `page_size` outside 1..50, before any reading. A campaign archived or deleted between the id
// page and its summary fails the whole call with NotFound.
[[nodiscard]] Result<CampaignPage<CampaignReportSummary>> list_report_campaigns(AppState& state,
                                                                               const CampaignReportQuery& query);

// The full report of one campaign: its summary, one page of recipients (failed, then ambiguous,
// then pending, then the rest; each group by display name, then id, byte-wise) and the last 24
// runs. Validation kInvalidReportQuery for a blank id, `page` < 1 or `page_size` outside 1..200,
// before any reading; the id is then used untrimmed.
[[nodiscard]] Result<CampaignReportDetail> load_campaign_report(AppState& state,
                                                                const CampaignReportDetailQuery& query);

}  // namespace lumapost::campaigns
