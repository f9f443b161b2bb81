/*
 * Reads one page of the campaign list. A shared WHERE fragment decides which campaigns are listed,
 * and both the count and the page statements are built from it, so the total and the rows match
 * the same campaigns. list_campaign_summaries checks the bounds, then hands both statements to
 * read_keyed_page under one database lock.
 */
#include "application/campaigns/reports/campaign_list.h"

#include "application/app_state.h"
#include "application/campaigns/internal/campaign_summary_columns.h"
#include "application/campaigns/reports/keyed_page.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::campaigns {
namespace {

// ?1 is the optional account; binding NULL turns that filter off. The NOT EXISTS clause drops
// campaigns linked to an occasion run.
#define LP_LISTED_CAMPAIGN                                        \
  "c.workspace_id = 'local' AND c.archived_at IS NULL "           \
  "AND (?1 IS NULL OR c.account_id = ?1) "                        \
  "AND NOT EXISTS (SELECT 1 FROM occasion_run_campaigns o WHERE o.campaign_id = c.id)"

constexpr char kCountSql[] = "SELECT count(*) FROM campaigns c WHERE " LP_LISTED_CAMPAIGN;
constexpr char kPageSql[] = "SELECT " LP_CAMPAIGN_SUMMARY_COLUMNS " " LP_CAMPAIGN_SUMMARY_FROM
                            " WHERE " LP_LISTED_CAMPAIGN " ORDER BY c.updated_at DESC, c.id LIMIT ?2 OFFSET ?3";

#undef LP_LISTED_CAMPAIGN

}  // namespace

Result<CampaignPage<CampaignSummary>> list_campaign_summaries(AppState& state, const CampaignQuery& query) {
  if (query.page < 1 || query.page_size < 1 || query.page_size > kMaxCampaignPageSize) {
    return fail(AppError::validation(kInvalidCampaignPageBounds));
  }
  CampaignPage<CampaignSummary> page{.data = {}, .total = 0, .page = query.page, .page_size = query.page_size};
  // This single hold covers both the count and the page read.
  auto db = state.db->lock();
  LP_TRY(auto rows, read_keyed_page<CampaignSummary>(*db, kCountSql, kPageSql, query.account_id, query.page,
                                                     query.page_size, map_campaign_summary_row));
  page.total = rows.total;
  page.data = std::move(rows.rows);
  return page;
}

}  // namespace lumapost::campaigns
