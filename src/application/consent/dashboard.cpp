/*
 * Builds the consent dashboard. load_consent_dashboard validates the page, then takes the lock.
 * read_dashboard then runs its reads on that one connection in a fixed order: settings, summary,
 * record count and page, then suppression count and page. Both lists share one limit and one
 * offset derived from page and page_size.
 */
#include "application/consent/dashboard.h"

#include "application/consent/consent_readers.h"
#include "infrastructure/database/paging.h"

namespace lumapost::consent {
namespace {

static constexpr char kSettings[] =
    "SELECT unknown_consent_policy,updated_at FROM consent_settings WHERE workspace_id='local'";
// Seven scalar subqueries return the whole summary in one row. Contacts in the trash are left out,
// and suppressions count only while active, whatever include_removed says.
static constexpr char kSummary[] =
    "SELECT "
    "(SELECT count(*) FROM contacts WHERE workspace_id='local' AND deleted_at IS NULL AND consent_state='unknown'),"
    "(SELECT count(*) FROM contacts WHERE workspace_id='local' AND deleted_at IS NULL AND consent_state='opted_in'),"
    "(SELECT count(*) FROM contacts WHERE workspace_id='local' AND deleted_at IS NULL AND consent_state='opted_out'),"
    "(SELECT count(*) FROM suppression_entries WHERE removed_at IS NULL),"
    "(SELECT count(*) FROM suppression_entries WHERE removed_at IS NULL AND reason='opt_out'),"
    "(SELECT count(*) FROM suppression_entries WHERE removed_at IS NULL AND reason='do_not_contact'),"
    "(SELECT count(*) FROM suppression_entries WHERE removed_at IS NULL AND reason='hard_failure')";
static constexpr char kCountConsentRecords[] = "SELECT count(*) FROM consent_records";

Result<ConsentSettings> read_settings(db::Connection& db) {
  LP_TRY(auto query, db.prepare(kSettings));
  // step_row fails when no settings row exists, and that failure becomes the error of the whole
  // dashboard.
  LP_TRY_STATUS(query.step_row());
  return ConsentSettings{query.column_text(0), query.column_int64(1)};
}

Result<ConsentSummary> read_summary(db::Connection& db) {
  LP_TRY(auto query, db.prepare(kSummary));
  LP_TRY_STATUS(query.step_row());
  return ConsentSummary{.unknown = query.column_int64(0),
                        .opted_in = query.column_int64(1),
                        .opted_out = query.column_int64(2),
                        .active_suppressions = query.column_int64(3),
                        .opt_out_suppressions = query.column_int64(4),
                        .do_not_contact_suppressions = query.column_int64(5),
                        .hard_failure_suppressions = query.column_int64(6)};
}

Result<std::int64_t> count_consent_records(db::Connection& db) {
  LP_TRY(auto query, db.prepare(kCountConsentRecords));
  LP_TRY_STATUS(query.step_row());
  return query.column_int64(0);
}

Result<ConsentDashboard> read_dashboard(db::Connection& db, const ConsentDashboardQuery& query) {
  const std::int64_t limit = query.page_size;
  // page and page_size were validated before the lock, so page_offset always receives a page of at
  // least 1 and a size from 1 to 100.
  const std::int64_t offset = db::page_offset(query.page, limit);
  ConsentDashboard out;
  out.page = query.page;
  out.page_size = query.page_size;
  LP_TRY(out.settings, read_settings(db));
  LP_TRY(out.summary, read_summary(db));
  LP_TRY(out.total_consent_records, count_consent_records(db));
  LP_TRY(out.consent_records, read_consent_record_page(db, limit, offset));
  // The same include_removed flag goes to the count and to the page, so the total matches the
  // listed rows.
  LP_TRY(out.total_suppressions, count_suppressions(db, query.include_removed));
  LP_TRY(out.suppressions, read_suppression_page(db, query.include_removed, limit, offset));
  return out;
}

}  // namespace

Result<ConsentDashboard> load_consent_dashboard(Database& database, const ConsentDashboardQuery& query) {
  // Validation runs before database.lock(), so a bad request never waits for the lock.
  if (query.page < 1 || query.page_size < 1 || query.page_size > kMaxConsentPageSize) {
    return fail(AppError::validation(kConsentPageInvalid));
  }
  return read_dashboard(*database.lock(), query);
}

}  // namespace lumapost::consent
