/*
 * Builds one page of the template list. check_query turns the request into Filters, and the same
 * Filters drive both the SQL text (condition, page_sql) and its binds (bind_filters), so every
 * fragment and its value are added together. Under one lock, query_reply_templates counts the
 * matches, reads the page and reads the categories, in that order.
 */
#include "application/templates/template_listing.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "application/contacts/search_terms.h"
#include "application/templates/template_rules.h"
#include "application/templates/template_store.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::templates {
namespace {

// A page_size outside 1..50 is refused, not clamped.
constexpr std::uint32_t kMaxPageSize = 50;
constexpr std::size_t kMaxSearch = 100;
constexpr std::size_t kMaxCategoryFilter = 80;

// The condition is assembled from these fixed fragments only; every value is bound, in this order.
constexpr char kWhereLocal[] = " WHERE r.workspace_id = 'local'";
constexpr char kAndActive[] = " AND r.archived_at IS NULL";
// The IS NULL branch keeps account-less templates in every account's list.
constexpr char kAndAccount[] = " AND (r.account_id = ? OR r.account_id IS NULL)";
// COLLATE NOCASE folds only ASCII letters: "Promo" matches "PROMO", but "É" and "é" stay
// different.
constexpr char kAndCategory[] = " AND r.category = ? COLLATE NOCASE";
// The one pattern is bound three times, once per column. The backslash escape lets the pattern
// from like_contains_pattern carry literal '%' and '_'.
constexpr char kAndSearch[] =
    " AND (r.category LIKE ? ESCAPE '\\' OR r.body LIKE ? ESCAPE '\\' OR r.name LIKE ? ESCAPE '\\')";
constexpr char kCount[] = "SELECT count(*) FROM message_templates r";
// With an account the list names its index: without statistics the planner prefers the workspace
// index and sorts every template of the workspace, where this one reads only the account's rows
// and the account-less ones (two range searches).
constexpr char kByAccount[] = " INDEXED BY idx_message_templates_account_browse";
// The account form of page_sql writes its own FROM to carry the index hint, so it adds this join
// itself.
constexpr char kAttachmentJoin[] = " LEFT JOIN reusable_attachments a ON a.id = r.attachment_id";
// The two trailing placeholders take the page size and the offset, after every filter value.
constexpr char kPageOrder[] = " ORDER BY r.updated_at DESC, r.id DESC LIMIT ? OFFSET ?";

// The category list ignores search, category and includeArchived; only the account narrows it.
constexpr char kCategories[] =
    "SELECT DISTINCT category FROM message_templates WHERE workspace_id = 'local' AND archived_at IS NULL "
    "AND category IS NOT NULL AND length(trim(category)) > 0 ORDER BY category COLLATE NOCASE LIMIT 100";
constexpr char kAccountCategories[] =
    "SELECT DISTINCT category FROM message_templates WHERE workspace_id = 'local' AND archived_at IS NULL "
    "AND (account_id = ?1 OR account_id IS NULL) "
    "AND category IS NOT NULL AND length(trim(category)) > 0 ORDER BY category COLLATE NOCASE LIMIT 100";

// The checked filters of one query.
struct Filters {
  std::optional<std::string> account_id;  // as given
  std::optional<std::string> category;    // trimmed, not blank
  std::optional<std::string> pattern;     // the LIKE pattern of a non-blank search
  bool include_archived = false;
};

// Lengths are measured after trimming: a search of 100 letters padded with 20 spaces passes.
Result<Filters> check_query(const ReplyTemplateQuery& query) {
  LP_TRY_STATUS(check_template_kind(query.kind));
  if (query.account_id) LP_TRY_STATUS(validate_template_identifier(*query.account_id));
  if (query.page < 1 || query.page_size < 1 || query.page_size > kMaxPageSize) {
    return fail(AppError::validation(std::string(kInvalidTemplatePage)));
  }
  // The account id is kept exactly as given, untrimmed, after the identifier check.
  Filters filters{query.account_id, std::nullopt, std::nullopt, query.include_archived};
  const std::string search = trim_text(query.search.value_or(""));
  if (count_code_points(search) > kMaxSearch) return fail(AppError::validation(std::string(kSearchTooLong)));
  const std::string category = trim_text(query.category.value_or(""));
  if (count_code_points(category) > kMaxCategoryFilter) {
    return fail(AppError::validation(std::string(kCategoryFilterTooLong)));
  }
  // A blank search or category leaves its optional empty, so neither condition nor bind_filters
  // adds anything for it.
  if (!search.empty()) filters.pattern = contacts::like_contains_pattern(search);
  if (!category.empty()) filters.category = category;
  return filters;
}

// The placeholders are unnumbered, so the order of fragments here must match bind_filters:
// account, then category, then the three search columns.
std::string condition(const Filters& f) {
  std::string sql = kWhereLocal;
  if (!f.include_archived) sql += kAndActive;
  if (f.account_id) sql += kAndAccount;
  if (f.category) sql += kAndCategory;
  if (f.pattern) sql += kAndSearch;
  return sql;
}

// Binds the condition's values from 1; returns the next free index.
int bind_filters(db::Statement& s, const Filters& f) {
  // Example: with an account and a search, the binds are 1 (account) and 2 to 4 (pattern), and 5
  // is returned for the page size, leaving 6 for the offset.
  int at = 1;
  if (f.account_id) s.bind(at++, *f.account_id);
  if (f.category) s.bind(at++, *f.category);
  if (f.pattern) {
    for (int i = 0; i < 3; ++i) s.bind(at++, *f.pattern);
  }
  return at;
}

Result<std::int64_t> count_matches(db::Connection& db, const Filters& f) {
  // The count uses the same index hint as the page when an account is given, but without the
  // attachment join.
  LP_TRY(auto count, db.prepare(std::string(kCount) + (f.account_id ? kByAccount : "") + condition(f)));
  // The next free index is ignored because the count has no LIMIT or OFFSET.
  bind_filters(count, f);
  LP_TRY_STATUS(count.step_row());
  return count.column_int64(0);
}

std::string page_sql(const Filters& f) {
  // With an account, the FROM is written here so that INDEXED BY follows the table name directly,
  // as SQLite's syntax requires.
  if (!f.account_id) return std::string(kTemplateColumns) + kTemplateFrom + condition(f) + kPageOrder;
  return std::string(kTemplateColumns) + " FROM message_templates r" + kByAccount + kAttachmentJoin + condition(f) +
         kPageOrder;
}

Result<std::vector<ReplyTemplateRecord>> read_page(db::Connection& db, const Filters& f,
                                                   const ReplyTemplateQuery& query) {
  LP_TRY(auto page, db.prepare(page_sql(f)));
  const int at = bind_filters(page, f);
  const std::int64_t size = query.page_size;
  // The offset is (page − 1) × page_size, computed in 64 bits: page 3 with size 20 skips 40 rows.
  page.bind(at, size).bind(at + 1, (static_cast<std::int64_t>(query.page) - 1) * size);
  std::vector<ReplyTemplateRecord> rows;
  for (;;) {
    // A row that fails to decode stops the whole page with its error.
    LP_TRY(const bool more, page.step());
    if (!more) break;
    LP_TRY(auto record, read_template_row(page));
    rows.push_back(std::move(record));
  }
  return rows;
}

Result<std::vector<std::string>> read_categories(db::Connection& db, const std::optional<std::string>& account_id) {
  LP_TRY(auto query, db.prepare(account_id ? kAccountCategories : kCategories));
  if (account_id) query.bind(1, *account_id);
  std::vector<std::string> categories;
  for (;;) {
    LP_TRY(const bool more, query.step());
    if (!more) break;
    categories.push_back(query.column_text(0));
  }
  return categories;
}

}  // namespace

// The query is checked before the lock is taken, so a refused query never locks.
Result<ReplyTemplatePage> query_reply_templates(Database& database, const ReplyTemplateQuery& query) {
  LP_TRY(const Filters filters, check_query(query));
  auto db = database.lock();
  ReplyTemplatePage page;
  page.page = query.page;
  page.page_size = query.page_size;
  // total counts every match, not only this page, so a page past the end returns empty data
  // alongside a nonzero total.
  LP_TRY(page.total, count_matches(*db, filters));
  LP_TRY(page.data, read_page(*db, filters, query));
  LP_TRY(page.categories, read_categories(*db, filters.account_id));
  return page;
}

#ifdef LUMAPOST_TEST_HOOKS
// A refused query yields an empty string instead of its error.
std::string template_page_sql_for_testing(const ReplyTemplateQuery& query) {
  const auto filters = check_query(query);
  return filters ? page_sql(*filters) : std::string();
}
#endif

}  // namespace lumapost::templates
