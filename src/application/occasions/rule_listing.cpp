/*
 * Lists occasion rules in two steps. One query picks the ids of every matching rule in display
 * order; the page's slice of those ids is then read rule by rule through fetch_occasion_rule. A
 * separate aggregate query adds the workspace-wide dashboard counts. Filters that filter nothing
 * are bound as NULL, so each SQL condition passes for them, and the total is the full id count,
 * whatever the page.
 */
#include "application/occasions/rule_listing.h"

#include <algorithm>

#include "application/occasions/occasion_rules.h"
#include "infrastructure/text/text_rules.h"
#include "infrastructure/text/unicode_text.h"

namespace lumapost::occasions {
namespace {

// ?1 is include_archived bound as a boolean (true lets archived rows through); ?5 arrives
// lower-cased, so only the column side needs lower().
constexpr char kSelectMatchingRuleIds[] =
    "SELECT r.id FROM occasion_rules r WHERE r.workspace_id='local' "
    "AND (?1 OR r.archived_at IS NULL) "
    "AND (?2 IS NULL OR r.account_id=?2) "
    "AND (?3 IS NULL OR r.status=?3) "
    "AND (?4 IS NULL OR r.occasion_type=?4) "
    "AND (?5='' OR lower(r.name) LIKE '%'||?5||'%' OR lower(coalesce(r.description,'')) LIKE '%'||?5||'%') "
    "ORDER BY r.updated_at DESC,r.id";

// The third count flags rules whose default template is unusable or whose latest run failed; when
// several runs share the greatest scheduled_at, one failed run among them is enough.
constexpr char kSelectSummary[] =
    "SELECT "
    "count(*) FILTER(WHERE r.status='active' AND r.archived_at IS NULL),"
    "count(*) FILTER(WHERE r.status='active' AND r.archived_at IS NULL AND r.next_run_at BETWEEN ?1 AND ?2),"
    "count(*) FILTER(WHERE r.archived_at IS NULL AND ("
    "NOT EXISTS("
    "SELECT 1 FROM message_templates t "
    "WHERE t.id=r.default_template_id AND t.account_id=r.account_id "
    "AND t.archived_at IS NULL AND t.review_status='reviewed' "
    "AND (t.meta_status IS NULL OR upper(t.meta_status)='APPROVED')"
    ") OR EXISTS("
    "SELECT 1 FROM occasion_runs u "
    "WHERE u.rule_id=r.id AND u.status='failed' "
    "AND u.scheduled_at=(SELECT max(x.scheduled_at) FROM occasion_runs x WHERE x.rule_id=r.id)"
    ")"
    ")) "
    "FROM occasion_rules r WHERE r.workspace_id='local'";

// 30 × 86,400,000 = 2,592,000,000 ms.
constexpr std::int64_t kThirtyDaysMs = 30LL * 24 * 60 * 60 * 1000;

// Absent, empty and (where `all_matches_any`) "all" filter nothing: bound as NULL.
std::optional<std::string> filter_value(const std::optional<std::string>& value, bool all_matches_any) {
  // account_id is passed with false, so an account id of "all" is matched literally.
  if (!value.has_value() || value->empty() || (all_matches_any && *value == "all")) return std::nullopt;
  return value;
}

Result<std::vector<std::string>> matching_rule_ids(db::Connection& db, const OccasionQuery& query) {
  LP_TRY(auto statement, db.prepare(kSelectMatchingRuleIds));
  statement.bind(1, query.include_archived)
      .bind(2, filter_value(query.account_id, false))
      .bind(3, filter_value(query.status, true))
      .bind(4, filter_value(query.occasion_type, true))
      .bind(5, unicode_lowercase(trim_text(query.search.value_or(""))));
  std::vector<std::string> ids;
  for (;;) {
    LP_TRY(const bool row, statement.step());
    if (!row) return ids;
    ids.push_back(statement.column_text(0));
  }
}

Result<OccasionSummary> read_summary(db::Connection& db, std::int64_t now) {
  LP_TRY(auto statement, db.prepare(kSelectSummary));
  // Both bounds are inclusive because of BETWEEN.
  statement.bind(1, now).bind(2, now + kThirtyDaysMs);
  LP_TRY_STATUS(statement.step_row());
  return OccasionSummary{statement.column_int64(0), statement.column_int64(1), statement.column_int64(2)};
}

}  // namespace

std::pair<std::size_t, std::size_t> occasion_page_slice(std::size_t count, std::int64_t page, std::int64_t page_size) {
  // page may be huge: compare before multiplying.
  const auto skipped_pages = static_cast<std::uint64_t>(page - 1);
  const auto size = static_cast<std::uint64_t>(page_size);
  // Dividing instead of multiplying avoids overflow. With count 120 and size 50, page 3 gives 2 <=
  // 2 and the slice 100..120, while page 4 gives 3 > 2 and the empty slice 120..120.
  if (skipped_pages > count / size) return {count, count};
  const std::size_t first = skipped_pages * size;
  return {first, first + std::min<std::uint64_t>(size, count - first)};
}

Result<OccasionRulePage> query_occasion_rules(db::Connection& db, const Clock& clock, const OccasionQuery& query) {
  // Checked before slicing, because occasion_page_slice relies on page and page_size being at
  // least 1.
  if (query.page < 1 || query.page_size < 1 || query.page_size > kMaxOccasionPageSize) {
    return fail(AppError::validation("invalid occasion page bounds"));
  }
  LP_TRY(const std::vector<std::string> ids, matching_rule_ids(db, query));
  OccasionRulePage page;
  page.total = static_cast<std::int64_t>(ids.size());
  page.page = query.page;
  page.page_size = query.page_size;
  const auto [first, last] = occasion_page_slice(ids.size(), query.page, query.page_size);
  for (std::size_t i = first; i < last; ++i) {
    // The id query has no joins but fetch_occasion_rule does, so a listed rule whose account or
    // template row is missing also fails the page.
    LP_TRY(OccasionRule rule, fetch_occasion_rule(db, ids[i]));
    page.data.push_back(std::move(rule));
  }
  // Read after the page with its own clock reading; its counts ignore the query's filters.
  LP_TRY(page.summary, read_summary(db, clock.now_ms()));
  return page;
}

}  // namespace lumapost::occasions
