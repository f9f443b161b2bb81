/*
 * Reads one campaign's summary row and maps its columns by position into `CampaignSummary`.
 * Because the columns are read by position, their order in LP_CAMPAIGN_SUMMARY_COLUMNS must match
 * the indexes 0 to 23 used by the mapper.
 */
#include "application/campaigns/campaign_summary.h"

#include <limits>

#include "application/app_state.h"
#include "application/campaigns/internal/campaign_summary_columns.h"
#include "infrastructure/database/row_reads.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::campaigns {
namespace {

constexpr char kLoadSummarySql[] = "SELECT " LP_CAMPAIGN_SUMMARY_COLUMNS " " LP_CAMPAIGN_SUMMARY_FROM
                                   " WHERE c.id = ? AND c.workspace_id = 'local' AND c.archived_at IS NULL";

// A null column gives an empty month day. A stored value below 0 or above the uint32_t maximum,
// for example -1, fails as a database error instead of wrapping, and that failure aborts the whole
// row mapping.
Result<std::optional<std::uint32_t>> month_day_at(const db::Statement& row, int column) {
  const std::optional<std::int64_t> stored = row.column_optional_int64(column);
  if (!stored) return std::optional<std::uint32_t>{};
  if (*stored < 0 || *stored > std::numeric_limits<std::uint32_t>::max()) {
    return fail(AppError::from_database({std::nullopt, "campaign summary: recurrence_month_day out of range"}));
  }
  return std::optional<std::uint32_t>{static_cast<std::uint32_t>(*stored)};
}

}  // namespace

// A null recurrence unit becomes "day", and any nonzero enabled column counts as true; for
// example, a stored 2 maps to enabled.
Result<CampaignSummary> map_campaign_summary_row(const db::Statement& row) {
  CampaignSummary s;
  s.id = row.column_text(0);
  s.name = row.column_text(1);
  s.status = row.column_text(2);
  s.message_body = row.column_text(3);
  s.source_type = row.column_optional_text(4);
  s.scheduled_at = row.column_optional_int64(5);
  s.total_recipients = row.column_int64(6);
  s.accepted = row.column_int64(7);
  s.failed = row.column_int64(8);
  s.excluded = row.column_int64(9);
  s.variant_mode = row.column_text(10);
  s.variant_count = row.column_int64(11);
  s.job_id = row.column_optional_text(12);
  s.created_at = row.column_int64(13);
  s.updated_at = row.column_int64(14);
  s.account_id = row.column_text(15);
  s.account_name = row.column_text(16);
  s.last_error_code = row.column_optional_text(17);
  s.recurrence.enabled = row.column_int64(18) != 0;
  s.recurrence.interval = row.column_int64(19);
  s.recurrence.unit = row.column_optional_text(20).value_or("day");
  LP_TRY(s.recurrence.month_day, month_day_at(row, 21));
  s.next_restart_at = row.column_optional_int64(22);
  s.current_run_number = row.column_int64(23);
  return s;
}

// The lock is held only for this one query and is released on return, so the caller must not
// already hold it.
Result<CampaignSummary> load_campaign_summary(AppState& state, const std::string& campaign_id) {
  auto db = state.db->lock();
  return db::query_found(*db, kLoadSummarySql, {campaign_id}, map_campaign_summary_row);
}

}  // namespace lumapost::campaigns
