/*
 * Builds campaign reports on demand from the recipient snapshot, the attempts and the run reports.
 * load_campaign_report_summary gets the campaign summary from load_campaign_summary, then takes
 * the lock and lets read_report_counts add the occasion link, status counts, times, template and
 * top error codes. list_report_campaigns pages the ids of started campaigns under one lock and
 * releases it before loading each summary. load_campaign_report adds a page of recipients and the
 * recent runs after its summary is loaded.
 */
#include "application/campaigns/reports/campaign_report.h"

#include "application/app_state.h"
#include "application/campaigns/reports/campaign_list.h"
#include "application/campaigns/reports/keyed_page.h"
#include "infrastructure/database/paging.h"
#include "infrastructure/database/row_reads.h"
#include "infrastructure/database/sqlite.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::campaigns {
namespace {

// A campaign with no occasion link yields no row here; only the first row is read.
constexpr char kOccasionRuleSql[] =
    "SELECT r.name FROM occasion_run_campaigns m JOIN occasion_runs u ON u.id = m.run_id "
    "JOIN occasion_rules r ON r.id = u.rule_id WHERE m.campaign_id = ?1";

// Builds one correlated count subquery for each status, with a trailing comma. The status is
// pasted into the SQL text at compile time, not bound.
#define LP_RECIPIENTS_IN(status) \
  "(SELECT count(*) FROM campaign_recipients r WHERE r.campaign_id = c.id AND r.status = '" status "'), "

// Every count comes back in one row of one statement. The column order must match the read_columns
// call in read_report_counts, and no row means no campaign with this id.
constexpr char kCountsSql[] =
    "SELECT " LP_RECIPIENTS_IN("pending") LP_RECIPIENTS_IN("sending") LP_RECIPIENTS_IN("acknowledged")
        LP_RECIPIENTS_IN("failed") LP_RECIPIENTS_IN("ambiguous") LP_RECIPIENTS_IN("excluded")
    "(SELECT count(*) FROM campaign_attempts a JOIN campaign_recipients r ON r.id = a.recipient_id "
    "WHERE r.campaign_id = c.id), "
    "(SELECT count(*) FROM campaign_run_reports rr WHERE rr.campaign_id = c.id), "
    "c.started_at, c.completed_at, c.meta_template_name, c.meta_template_language "
    "FROM campaigns c WHERE c.id = ?1";

#undef LP_RECIPIENTS_IN

// The 25 most frequent codes; ordering ties by code keeps the list stable from one call to the
// next.
constexpr char kErrorCodesSql[] =
    "SELECT last_error_code, count(*) FROM campaign_recipients "
    "WHERE campaign_id = ?1 AND last_error_code IS NOT NULL "
    "GROUP BY last_error_code ORDER BY count(*) DESC, last_error_code LIMIT 25";

// Only campaigns in a started status are included; ?1 filters by account the same way the campaign
// list does, with NULL meaning every account.
#define LP_STARTED_CAMPAIGN                                                                  \
  "FROM campaigns WHERE workspace_id = 'local' AND archived_at IS NULL "                     \
  "AND status IN ('running', 'paused', 'completed', 'failed', 'cancelled') "                 \
  "AND (?1 IS NULL OR account_id = ?1)"

constexpr char kStartedCountSql[] = "SELECT count(*) " LP_STARTED_CAMPAIGN;
constexpr char kStartedIdsSql[] = "SELECT id " LP_STARTED_CAMPAIGN " ORDER BY updated_at DESC, id LIMIT ?2 OFFSET ?3";

#undef LP_STARTED_CAMPAIGN

constexpr char kRecipientTotalSql[] = "SELECT count(*) FROM campaign_recipients WHERE campaign_id = ?1";
// Failed, then ambiguous, then pending recipients come first, then the rest; display_name and then
// id break ties, so paging is stable.
constexpr char kRecipientPageSql[] =
    "SELECT id, display_name, destination_normalized, consent_snapshot, status, attempt_count, last_error_code, "
    "sent_at FROM campaign_recipients WHERE campaign_id = ?1 "
    "ORDER BY CASE status WHEN 'failed' THEN 0 WHEN 'ambiguous' THEN 1 WHEN 'pending' THEN 2 ELSE 3 END, "
    "display_name, id LIMIT ?2 OFFSET ?3";
// Run numbers order the runs newest first, and only the most recent 24 are kept.
constexpr char kRunsSql[] =
    "SELECT run_number, status, scheduled_at, started_at, completed_at, total_recipients, acknowledged, failed, "
    "ambiguous, excluded FROM campaign_run_reports WHERE campaign_id = ?1 ORDER BY run_number DESC LIMIT 24";

// Fills the summary's counts, times, template and error codes; the lock is held by the caller.
// A campaign deleted since its summary was read is NotFound, as it would have been a moment earlier.
[[nodiscard]] Status read_report_counts(db::Connection& db, const std::string& campaign_id, CampaignReportSummary& out) {
  // The occasion link is read first because report_kind is derived from whether a rule name was
  // found.
  LP_TRY(auto rule, db.prepare(kOccasionRuleSql));
  rule.bind(1, campaign_id);
  LP_TRY(bool linked, rule.step());
  if (linked) {
    LP_TRY(out.occasion_rule_name, rule.strict_text(0));
  }
  out.report_kind = out.occasion_rule_name ? "occasion" : "campaign";

  LP_TRY(auto counts, db.prepare(kCountsSql));
  counts.bind(1, campaign_id);
  LP_TRY(bool found, counts.step());
  // The counts row is the existence check: without it the summary fails with NotFound.
  if (!found) return fail(AppError::not_found());
  // The arguments follow the SELECT's column order one for one: six status counts, attempts, runs,
  // then the two times and the two template fields.
  LP_TRY_STATUS(db::read_columns(counts, out.pending, out.sending, out.acknowledged, out.failed, out.ambiguous,
                                 out.excluded_at_send, out.attempted, out.run_count, out.started_at, out.completed_at,
                                 out.meta_template_name, out.meta_template_language));

  LP_TRY(auto codes, db.prepare(kErrorCodesSql));
  codes.bind(1, campaign_id);
  LP_TRY(out.errors, db::collect_rows<ErrorCodeCount>(codes, [](const db::Statement& row) -> Result<ErrorCodeCount> {
    ErrorCodeCount entry;
    LP_TRY_STATUS(db::read_columns(row, entry.code, entry.count));
    return entry;
  }));
  return {};
}

Result<ReportRecipient> map_recipient(const db::Statement& row) {
  ReportRecipient r;
  LP_TRY_STATUS(db::read_columns(row, r.id, r.display_name, r.destination, r.consent, r.status, r.attempt_count,
                                 r.last_error_code, r.sent_at));
  return r;
}

Result<CampaignRunReport> map_run(const db::Statement& row) {
  CampaignRunReport run;
  LP_TRY_STATUS(db::read_columns(row, run.run_number, run.status, run.scheduled_at, run.started_at, run.completed_at,
                                 run.total_recipients, run.acknowledged, run.failed, run.ambiguous, run.excluded));
  return run;
}

}  // namespace

Result<CampaignReportSummary> load_campaign_report_summary(AppState& state, const std::string& campaign_id) {
  CampaignReportSummary summary;
  // The campaign summary is read in its own hold, before the lock below is taken.
  LP_TRY(summary.campaign, load_campaign_summary(state, campaign_id));
  auto db = state.db->lock();
  LP_TRY_STATUS(read_report_counts(*db, campaign_id, summary));
  return summary;
}

Result<CampaignPage<CampaignReportSummary>> list_report_campaigns(AppState& state, const CampaignReportQuery& query) {
  if (query.page < 1 || query.page_size < 1 || query.page_size > kMaxCampaignPageSize) {
    return fail(AppError::validation(kInvalidReportPageBounds));
  }
  CampaignPage<CampaignReportSummary> page{.data = {}, .total = 0, .page = query.page, .page_size = query.page_size};
  std::vector<std::string> ids;
  {
    auto db = state.db->lock();
    LP_TRY(auto started, read_keyed_page<std::string>(*db, kStartedCountSql, kStartedIdsSql, query.account_id,
                                                      query.page, query.page_size,
                                                      [](const db::Statement& row) { return row.strict_text(0); }));
    page.total = started.total;
    ids = std::move(started.rows);
  }
  // Summaries are loaded one at a time. Any failure, such as a campaign archived since the id page
  // was read, ends the loop and fails the whole page.
  for (const std::string& id : ids) {
    LP_TRY(auto summary, load_campaign_report_summary(state, id));
    page.data.push_back(std::move(summary));
  }
  return page;
}

Result<CampaignReportDetail> load_campaign_report(AppState& state, const CampaignReportDetailQuery& query) {
  // Checked before any reading; the id itself is not trimmed.
  if (is_ascii_blank(query.campaign_id) || query.page < 1 || query.page_size < 1 ||
      query.page_size > kMaxReportRecipientPageSize) {
    return fail(AppError::validation(kInvalidReportQuery));
  }
  CampaignReportDetail detail;
  // The summary is loaded before the lock at the next hold, because it takes and releases that
  // lock itself.
  LP_TRY(detail.summary, load_campaign_report_summary(state, query.campaign_id));
  detail.page = query.page;
  detail.page_size = query.page_size;

  auto db = state.db->lock();
  LP_TRY(auto recipients, read_keyed_page<ReportRecipient>(*db, kRecipientTotalSql, kRecipientPageSql,
                                                           query.campaign_id, query.page, query.page_size,
                                                           map_recipient));
  detail.recipient_total = recipients.total;
  detail.recipients = std::move(recipients.rows);

  // The runs are read under the same hold as the recipient page.
  LP_TRY(auto runs, db->prepare(kRunsSql));
  runs.bind(1, query.campaign_id);
  LP_TRY(detail.runs, db::collect_rows<CampaignRunReport>(runs, map_run));
  return detail;
}

}  // namespace lumapost::campaigns
