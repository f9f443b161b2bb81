/*
 * Lists occasion runs one page at a time, after first closing queued runs whose campaigns have all
 * finished. query_occasion_runs checks the page bounds, runs the roll-up UPDATE, counts the runs
 * matching the filters, and then reads the requested page. Each page row carries two recipient
 * tallies drawn from campaign_recipients through occasion_run_campaigns. read_run maps each page
 * row to an OccasionRun by column position.
 */
#include "application/occasions/run_history.h"

#include "application/occasions/rule_listing.h"
#include "infrastructure/database/paging.h"
#include "infrastructure/database/row_reads.h"
#include "infrastructure/database/row_writes.h"

namespace lumapost::occasions {
namespace {

// One statement, so it closes all qualifying runs or none.
constexpr char kRollUpQueuedRuns[] =
    "UPDATE occasion_runs "
    "SET status=CASE "
    "WHEN EXISTS("
    "SELECT 1 FROM occasion_run_campaigns m "
    "JOIN campaigns c ON c.id=m.campaign_id "
    "WHERE m.run_id=occasion_runs.id AND c.status IN ('failed','cancelled')"
    ") THEN 'failed' "
    "ELSE 'completed' "
    "END,"
    "completed_at=coalesce(completed_at,?1),updated_at=?1 "
    "WHERE status='queued' "
    "AND EXISTS(SELECT 1 FROM occasion_run_campaigns m WHERE m.run_id=occasion_runs.id) "
    "AND NOT EXISTS("
    "SELECT 1 FROM occasion_run_campaigns m "
    "JOIN campaigns c ON c.id=m.campaign_id "
    "WHERE m.run_id=occasion_runs.id "
    "AND c.status NOT IN ('completed','failed','cancelled')"
    ")";

// This uses the same filter terms as kSelectRunPage, so `total` describes exactly the set being
// paged. A NULL parameter turns its filter off.
constexpr char kCountRuns[] =
    "SELECT count(*) FROM occasion_runs u JOIN occasion_rules r ON r.id=u.rule_id "
    "WHERE (?1 IS NULL OR u.rule_id=?1) AND (?2 IS NULL OR r.account_id=?2)";

// campaign_id is unique among the links, so no recipient is counted twice.
constexpr char kSelectRunPage[] =
    "SELECT u.id,u.rule_id,r.name,u.local_run_date,u.scheduled_at,u.status,"
    "u.due_count,u.queued_count,u.skipped_count,"
    "(SELECT count(*) FROM occasion_run_campaigns m JOIN campaign_recipients p ON p.campaign_id=m.campaign_id "
    "WHERE m.run_id=u.id AND p.status='acknowledged'),"
    "(SELECT count(*) FROM occasion_run_campaigns m JOIN campaign_recipients p ON p.campaign_id=m.campaign_id "
    "WHERE m.run_id=u.id AND p.status IN ('failed','ambiguous')),"
    "u.error_code,u.completed_at "
    "FROM occasion_runs u JOIN occasion_rules r ON r.id=u.rule_id "
    "WHERE (?1 IS NULL OR u.rule_id=?1) AND (?2 IS NULL OR r.account_id=?2) "
    "ORDER BY u.scheduled_at DESC,u.id LIMIT ?3 OFFSET ?4";

// The column indexes follow kSelectRunPage's select list. Indexes 9 and 10 are the acknowledged
// and failed-or-ambiguous subquery counts.
Result<OccasionRun> read_run(const db::Statement& row) {
  OccasionRun run;
  run.id = row.column_text(0);
  run.rule_id = row.column_text(1);
  run.rule_name = row.column_text(2);
  run.local_run_date = row.column_text(3);
  run.scheduled_at = row.column_int64(4);
  run.status = row.column_text(5);
  run.due_count = row.column_int64(6);
  run.queued_count = row.column_int64(7);
  run.skipped_count = row.column_int64(8);
  run.accepted = row.column_int64(9);
  run.failed = row.column_int64(10);
  run.error_code = row.column_optional_text(11);
  run.completed_at = row.column_optional_int64(12);
  return run;
}

}  // namespace

Result<OccasionRunPage> query_occasion_runs(db::Connection& db, const Clock& clock, const OccasionRunQuery& query) {
  // The bounds are checked before the roll-up, so a rejected query writes nothing.
  if (query.page < 1 || query.page_size < 1 || query.page_size > kMaxOccasionPageSize) {
    return fail(AppError::validation("invalid occasion page bounds"));
  }
  const std::int64_t now = clock.now_ms();
  { LP_TRY_STATUS(db::run_bound(db, kRollUpQueuedRuns, now)); }
  OccasionRunPage page;
  page.page = query.page;
  page.page_size = query.page_size;
  {
    LP_TRY(auto count, db.prepare(kCountRuns));
    // An empty optional binds as NULL, which makes `?1 IS NULL` true and matches every rule.
    count.bind(1, query.rule_id).bind(2, query.account_id);
    LP_TRY_STATUS(count.step_row());
    page.total = count.column_int64(0);
  }
  LP_TRY(auto select, db.prepare(kSelectRunPage));
  select.bind(1, query.rule_id)
      .bind(2, query.account_id)
      .bind(3, query.page_size)
      .bind(4, db::page_offset(query.page, query.page_size));
  // A page past the end yields empty data while `total` still counts every matching run.
  LP_TRY(page.data, db::collect_rows<OccasionRun>(select, read_run));
  return page;
}

}  // namespace lumapost::occasions
