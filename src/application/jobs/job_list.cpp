/*
 * Validates a job list query into optional status and type filters. Under one database lock it
 * then counts the matching jobs, reads one page of them in a fixed rank order and reads the
 * workspace-wide summary. A missing filter is bound as SQL NULL, so the `?n IS NULL OR` clauses
 * then match every row.
 */
#include "application/jobs/job_list.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "application/app_state.h"
#include "application/jobs/internal_job_record_columns.h"
#include "application/jobs/job_paging.h"
#include "infrastructure/database/sqlite.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost {
namespace {

constexpr std::int64_t kMaxPageSize = 50;
constexpr std::size_t kMaxJobTypeFilterBytes = 80;
// The accepted status words; "all" passes validation but becomes no filter.
constexpr std::array<std::string_view, 7> kStatusFilters = {"all",    "pending",   "running",  "paused",
                                                            "failed", "completed", "cancelled"};

// ?1 status filter or null, ?2 type filter or null.
constexpr char kCountSql[] =
    "SELECT count(*) FROM jobs WHERE workspace_id = 'local' AND (?1 IS NULL OR status = ?1) "
    "AND (?2 IS NULL OR job_type = ?2)";

// Ends with j.id ASC so rows tied on status rank, priority and updated_at keep a stable order
// across pages.
constexpr char kPageSql[] = "SELECT " LP_JOB_RECORD_COLUMNS
                            " FROM jobs j WHERE j.workspace_id = 'local' AND (?1 IS NULL OR j.status = ?1) "
                            "AND (?2 IS NULL OR j.job_type = ?2) "
                            "ORDER BY CASE j.status WHEN 'running' THEN 0 WHEN 'pending' THEN 1 WHEN 'paused' THEN 2 "
                            "WHEN 'failed' THEN 3 ELSE 4 END, j.priority DESC, j.updated_at DESC, j.id ASC "
                            "LIMIT ?3 OFFSET ?4";

struct Filters {
  std::optional<std::string> status;
  std::optional<std::string> job_type;
};

Result<Filters> validate(const JobQuery& query) {
  if (query.page < 1 || query.page_size < 1 || query.page_size > kMaxPageSize) {
    return fail(AppError::validation("invalid job page bounds"));
  }
  Filters filters;
  if (query.status) {
    if (std::find(kStatusFilters.begin(), kStatusFilters.end(), *query.status) == kStatusFilters.end()) {
      return fail(AppError::validation("invalid job status filter"));
    }
    if (*query.status != "all") filters.status = *query.status;
  }
  if (query.job_type) {
    // The length is checked before trimming, so 81 bytes made mostly of spaces is still rejected.
    if (query.job_type->size() > kMaxJobTypeFilterBytes) {
      return fail(AppError::validation("job type filter is too long"));
    }
    const auto trimmed = trim_ascii_blanks(*query.job_type);
    // A blank type such as "   " becomes no filter rather than a filter matching nothing.
    if (!trimmed.empty()) filters.job_type = std::string(trimmed);
  }
  return filters;
}

}  // namespace

Result<JobPage> list_job_records(AppState& state, const JobQuery& query) {
  LP_TRY(const Filters filters, validate(query));
  JobPage page;
  page.page = query.page;
  page.page_size = query.page_size;

  auto db = state.db->lock();
  LP_TRY(auto count, db->prepare(kCountSql));
  count.bind(1, filters.status).bind(2, filters.job_type);
  LP_TRY_STATUS(count.step_row());
  page.total = count.column_int64(0);

  LP_TRY(auto rows, db->prepare(kPageSql));
  rows.bind(1, filters.status)
      .bind(2, filters.job_type)
      .bind(3, query.page_size)
      .bind(4, saturating_page_offset(query.page, query.page_size));
  while (true) {
    LP_TRY(bool has_row, rows.step());
    if (!has_row) break;
    page.data.push_back(job_record_from_row(rows));
  }
  // Read after the page under the same lock; the filters do not apply to it.
  LP_TRY(page.summary, read_job_summary(*db));
  return page;
}

}  // namespace lumapost
