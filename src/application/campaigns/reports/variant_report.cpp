/*
 * Assembles the variant report of one campaign in four reads under a single database lock. The
 * first read gets the campaign's name and mode and also shows that the campaign exists in
 * workspace 'local' and is not archived. The next reads get the per-variant counts, then the total
 * and one page of the recipients that carry a variant. Each query's column order matches the
 * read_columns call in its mapper.
 */
#include "application/campaigns/reports/variant_report.h"

#include "application/app_state.h"
#include "application/campaigns/reports/keyed_page.h"
#include "infrastructure/database/paging.h"
#include "infrastructure/database/row_reads.h"
#include "infrastructure/database/sqlite.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::campaigns {
namespace {

constexpr char kCampaignSql[] =
    "SELECT name, variant_mode FROM campaigns WHERE id = ?1 AND workspace_id = 'local' AND archived_at IS NULL";

// The LEFT JOINs keep variants that have no segment or no recipients; count(r.id) then gives 0 and
// coalesce turns the NULL sums into 0. Each sum of a comparison counts the rows where it holds,
// since SQLite yields 1 or 0.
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

// The inner join drops recipients without a variant, matching the variant_id IS NOT NULL filter on
// the total, so the page and the total count the same rows.
constexpr char kRecipientPageSql[] =
    "SELECT r.id, r.display_name, r.destination_normalized, v.id, v.name, r.status, "
    "r.attempt_count > 0, r.replied_at IS NOT NULL, r.opted_out_at IS NOT NULL "
    "FROM campaign_recipients r JOIN campaign_variants v ON v.id = r.variant_id "
    "WHERE r.campaign_id = ?1 ORDER BY r.id LIMIT ?2 OFFSET ?3";

Result<VariantReportRow> map_variant(const db::Statement& row) {
  VariantReportRow v;
  LP_TRY_STATUS(db::read_columns(row, v.id, v.name, v.allocation, v.segment_id, v.segment_name, v.assigned, v.attempted,
                                 v.acknowledged, v.failed, v.unconfirmed, v.replies, v.opt_outs));
  return v;
}

Result<VariantRecipientRow> map_recipient(const db::Statement& row) {
  VariantRecipientRow r;
  LP_TRY_STATUS(db::read_columns(row, r.id, r.display_name, r.destination, r.variant_id, r.variant_name, r.status,
                                 r.attempted, r.replied, r.opted_out));
  return r;
}

}  // namespace

Result<CampaignVariantReport> load_campaign_variant_report(AppState& state, const VariantReportQuery& query) {
  // Checked before the lock is taken, so an invalid query never touches the database.
  if (is_ascii_blank(query.campaign_id) || query.page < 1 || query.page_size < 1 ||
      query.page_size > kMaxVariantReportPageSize) {
    return fail(AppError::validation(kInvalidVariantReportQuery));
  }
  CampaignVariantReport report;
  report.campaign_id = query.campaign_id;
  report.page = query.page;
  report.page_size = query.page_size;
  auto db = state.db->lock();
  // The campaign is read first, so an unknown or archived id fails before the variant and
  // recipient reads run.
  LP_TRY_STATUS(db::read_found(*db, kCampaignSql, {query.campaign_id}, report.campaign_name, report.variant_mode));

  LP_TRY(auto variants, db->prepare(kVariantsSql));
  variants.bind(1, query.campaign_id);
  LP_TRY(report.variants, db::collect_rows<VariantReportRow>(variants, map_variant));

  // This runs under the same hold as the variant counts, so the total and the counts see the same
  // snapshot.
  LP_TRY(auto recipients, read_keyed_page<VariantRecipientRow>(*db, kRecipientTotalSql, kRecipientPageSql,
                                                               query.campaign_id, query.page, query.page_size,
                                                               map_recipient));
  report.recipient_total = recipients.total;
  report.recipients = std::move(recipients.rows);
  return report;
}

}  // namespace lumapost::campaigns
