/*
 * Reads one stored campaign's draft columns together with its latest source row in a single query,
 * and maps them into a StoredDraft. read_stored_draft prepares and steps the query.
 * map_stored_draft reads columns 0 to 14 by position, then the month day at 15 and the name at 16,
 * so the SELECT list and those reads must change together.
 */
#include "application/campaigns/drafts/stored_draft.h"

#include <cstdint>
#include <limits>

#include "infrastructure/database/row_reads.h"

namespace lumapost::campaigns {
namespace {

// The inner join to the latest source row means a campaign with no source row yields no row at
// all, which the caller sees as nullopt.
constexpr char kLoadDraftSql[] =
    "SELECT c.account_id, c.message_body, c.unknown_consent_policy, c.missing_value_behavior, c.attachment_id, "
    "c.variant_mode, c.delivery_mode, c.meta_template_name, c.meta_template_language, c.meta_template_config_json, "
    "s.source_type, s.source_definition_json, c.recurrence_enabled, c.recurrence_interval, c.recurrence_unit, "
    "c.recurrence_month_day, c.name FROM campaigns c JOIN campaign_recipient_sources s ON s.id = "
    "(SELECT source.id FROM campaign_recipient_sources source WHERE source.campaign_id = c.id "
    "ORDER BY source.created_at DESC, source.id DESC LIMIT 1) "
    "WHERE c.id = ? AND c.workspace_id = 'local' AND c.archived_at IS NULL";

// NULL stays nullopt. A stored value below 0 or above the uint32 maximum becomes a database error
// rather than being narrowed.
Result<std::optional<std::uint32_t>> stored_month_day(const db::Statement& row, int column) {
  LP_TRY(const std::optional<std::int64_t> stored, row.strict_optional_int64(column));
  if (!stored) return std::optional<std::uint32_t>{};
  if (*stored < 0 || *stored > std::numeric_limits<std::uint32_t>::max()) {
    return fail(AppError::from_database({std::nullopt, "campaign draft: recurrence_month_day out of range"}));
  }
  return std::optional<std::uint32_t>{static_cast<std::uint32_t>(*stored)};
}

Result<StoredDraft> map_stored_draft(const db::Statement& row) {
  StoredDraft stored;
  CampaignDraftInput& d = stored.draft;
  LP_TRY_STATUS(db::read_columns(row, d.account_id, d.message_body, d.unknown_consent_policy,
                                  d.missing_value_behavior, d.attachment_id, d.variant_mode, d.delivery_mode,
                                  d.meta_template_name, d.meta_template_language, stored.config_json,
                                  stored.source_type, stored.source_json, d.recurrence.enabled,
                                  d.recurrence.interval, stored.recurrence_unit));
  // recurrence_unit keeps the raw NULL while the draft gets "day", so both the stored and the
  // defaulted value stay available.
  d.recurrence.unit = stored.recurrence_unit.value_or("day");
  LP_TRY(d.recurrence.month_day, stored_month_day(row, 15));
  LP_TRY(d.name, row.strict_text(16));
  return stored;
}

}  // namespace

Result<std::optional<StoredDraft>> read_stored_draft(db::Connection& db, std::string_view campaign_id) {
  LP_TRY(auto select, db.prepare(kLoadDraftSql));
  select.bind(1, campaign_id);
  LP_TRY(const bool found, select.step());
  if (!found) return std::optional<StoredDraft>{};
  LP_TRY(StoredDraft stored, map_stored_draft(select));
  return std::optional<StoredDraft>{std::move(stored)};
}

}  // namespace lumapost::campaigns
