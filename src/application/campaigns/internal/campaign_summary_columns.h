// The 24 columns of a CampaignSummary row, shared by the single read and the campaign list;
// internal to the campaigns module. A macro so that each statement stays one compile-time
// constant. Use it with LP_CAMPAIGN_SUMMARY_FROM ("c" is the campaign, "a" its account).
#pragma once

#include "application/campaigns/campaign_summary.h"

// Positions: 0 id, 1 name, 2 status, 3 message_body, 4 source type, 5 scheduled_at, 6 recipients,
// 7 acknowledged, 8 failed or ambiguous, 9 snapshot exclusions, 10 variant_mode, 11 variants,
// 12 job_id, 13 created_at, 14 updated_at, 15 account_id, 16 account name, 17 last error code,
// 18-21 recurrence enabled, interval, unit, month day, 22 next_restart_at, 23 current_run_number.
// The recipient counts come from the counters the recipients' triggers keep, not from counting.
#define LP_CAMPAIGN_SUMMARY_COLUMNS                                                                         \
  "c.id, c.name, c.status, c.message_body, "                                                                \
  "(SELECT s.source_type FROM campaign_recipient_sources s WHERE s.campaign_id = c.id "                     \
  "ORDER BY s.created_at DESC, s.id DESC LIMIT 1), "                                                        \
  "c.scheduled_at, "                                                                                        \
  "coalesce((SELECT n.total FROM campaign_recipient_counts n WHERE n.campaign_id = c.id), 0), "            \
  "coalesce((SELECT n.acknowledged FROM campaign_recipient_counts n WHERE n.campaign_id = c.id), 0), "     \
  "coalesce((SELECT n.failed FROM campaign_recipient_counts n WHERE n.campaign_id = c.id), 0), "           \
  "(SELECT count(*) FROM campaign_snapshot_exclusions e WHERE e.campaign_id = c.id), "                      \
  "c.variant_mode, "                                                                                        \
  "(SELECT count(*) FROM campaign_variants v WHERE v.campaign_id = c.id), "                                 \
  "c.job_id, c.created_at, c.updated_at, c.account_id, a.display_name, "                                    \
  "(SELECT r.last_error_code FROM campaign_recipients r WHERE r.campaign_id = c.id "                        \
  "AND r.last_error_code IS NOT NULL "                                                                      \
  "ORDER BY coalesce(r.final_checked_at, r.snapshot_at) DESC, r.id DESC LIMIT 1), "                         \
  "c.recurrence_enabled, c.recurrence_interval, c.recurrence_unit, c.recurrence_month_day, "                \
  "c.next_restart_at, c.current_run_number"

#define LP_CAMPAIGN_SUMMARY_FROM "FROM campaigns c JOIN messaging_accounts a ON a.id = c.account_id"

namespace lumapost {
namespace db {
class Statement;
}
}  // namespace lumapost

namespace lumapost::campaigns {

// Reads a row selected with LP_CAMPAIGN_SUMMARY_COLUMNS by position. A month day outside the
// unsigned 32-bit range is a database error rather than a wrapped number.
[[nodiscard]] Result<CampaignSummary> map_campaign_summary_row(const db::Statement& row);

}  // namespace lumapost::campaigns
