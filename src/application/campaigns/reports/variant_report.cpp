#include "application/campaigns/reports/variant_report.h"

#include "application/app_state.h"
#include "application/campaigns/internal/report_rows.h"
#include "infrastructure/database/paging.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::campaigns {
namespace {

constexpr char kCampaignSql[] =
    "SELECT name, variant_mode FROM campaigns WHERE id = ?1 AND workspace_id = 'local' AND archived_at IS NULL";

constexpr char kVariantsSql[] =
    "SELECT v.id, v.name, v.allocation, v.segment_id, s.name, count(r.id), "
    "coalesce(sum(r.attempt_count > 0), 0), coalesce(sum(r.status = 'acknowledged'), 0), "
    "coalesce(sum(r.status = 'failed'), 0), coalesce(sum(r.status = 'ambiguous'), 0), "
    "coalesce(sum(r.replied_at IS NOT NULL), 0), coalesce(sum(r.opted_out_at IS NOT NULL), 0) "
    "FROM campaign_variants v LEFT JOIN segments s ON s.id = v.segment_id "
    "LEFT JOIN campaign_recipients r ON r.variant_id = v.id "
    "WHERE v.campaign_id = ?1 "
    "GROUP BY v.id, v.name, v.allocation, v.segment_id, s.name, v.sort_order "
    "ORDER BY v.sort_order, v.id";

constexpr char kRecipientTotalSql[] =
    "SELECT count(*) FROM campaign_recipients WHERE campaign_id = ?1 AND variant_id IS NOT NULL";

constexpr char kRecipientPageSql[] =
    "SELECT r.id, r.display_name, r.destination_normalized, v.id, v.name, r.status, "
    "r.attempt_count > 0, r.replied_at IS NOT NULL, r.opted_out_at IS NOT NULL "
    "FROM campaign_recipients r JOIN campaign_variants v ON v.id = r.variant_id "
    "WHERE r.campaign_id = ?1 ORDER BY r.id LIMIT ?2 OFFSET ?3";

Result<VariantReportRow> map_variant(const db::Statement& row) {
  VariantReportRow v;
  LP_TRY(v.id, row.strict_text(0));
  LP_TRY(v.name, row.strict_text(1));
  LP_TRY(v.allocation, row.strict_int64(2));
  LP_TRY(v.segment_id, row.strict_optional_text(3));
  LP_TRY(v.segment_name, row.strict_optional_text(4));
  std::int64_t* const counts[] = {&v.assigned, &v.attempted, &v.acknowledged, &v.failed,
                                  &v.unconfirmed, &v.replies, &v.opt_outs};
  for (int i = 0; i < 7; ++i) {
    LP_TRY(*counts[i], row.strict_int64(5 + i));
  }
  return v;
}

Result<VariantRecipientRow> map_recipient(const db::Statement& row) {
  VariantRecipientRow r;
  LP_TRY(r.id, row.strict_text(0));
  LP_TRY(r.display_name, row.strict_text(1));
  LP_TRY(r.destination, row.strict_text(2));
  LP_TRY(r.variant_id, row.strict_text(3));
  LP_TRY(r.variant_name, row.strict_text(4));
  LP_TRY(r.status, row.strict_text(5));
  LP_TRY(const std::int64_t attempted, row.strict_int64(6));
  LP_TRY(const std::int64_t replied, row.strict_int64(7));
  LP_TRY(const std::int64_t opted_out, row.strict_int64(8));
  r.attempted = attempted != 0;
  r.replied = replied != 0;
  r.opted_out = opted_out != 0;
  return r;
}

}  // namespace

Result<CampaignVariantReport> load_campaign_variant_report(AppState& state, const VariantReportQuery& query) {
  if (is_blank(query.campaign_id) || query.page < 1 || query.page_size < 1 ||
      query.page_size > kMaxVariantReportPageSize) {
    return fail(AppError::validation(kInvalidVariantReportQuery));
  }
  CampaignVariantReport report;
  report.campaign_id = query.campaign_id;
  report.page = query.page;
  report.page_size = query.page_size;
  auto db = state.db->lock();
  LP_TRY(auto campaign, db->prepare(kCampaignSql));
  campaign.bind(1, query.campaign_id);
  LP_TRY(bool found, campaign.step());
  if (!found) return fail(AppError::not_found());
  LP_TRY(report.campaign_name, campaign.strict_text(0));
  LP_TRY(report.variant_mode, campaign.strict_text(1));

  LP_TRY(auto variants, db->prepare(kVariantsSql));
  variants.bind(1, query.campaign_id);
  LP_TRY(report.variants, collect_rows<VariantReportRow>(variants, map_variant));

  LP_TRY(auto total, db->prepare(kRecipientTotalSql));
  total.bind(1, query.campaign_id);
  LP_TRY(report.recipient_total, read_count(total));

  LP_TRY(auto page, db->prepare(kRecipientPageSql));
  page.bind(1, query.campaign_id).bind(2, query.page_size).bind(3, db::page_offset(query.page, query.page_size));
  LP_TRY(report.recipients, collect_rows<VariantRecipientRow>(page, map_recipient));
  return report;
}

}  // namespace lumapost::campaigns
