/*
 * Serves one page of the duplicate review. list_duplicate_pairs checks the paging arguments first.
 * Then, under a single database lock, it counts all pairs, reads this page's id pairs with their
 * shared value, and has load_duplicate_pair_candidates expand those into the returned page.
 */
#include "application/imports/duplicate_pairs.h"

#include "application/imports/internal/duplicate_pair_sql.h"
#include "infrastructure/database/paging.h"

namespace lumapost::imports {
namespace {

Result<std::int64_t> count_pairs(db::Connection& db) {
  LP_TRY(db::CachedStatement count, db.prepare_cached(internal::kCountDuplicatePairs));
  LP_TRY_STATUS(count->step_row());
  return count->strict_int64(0);
}

Result<std::vector<DuplicatePairRow>> pair_rows(db::Connection& db, std::int64_t page, std::int64_t page_size) {
  LP_TRY(db::CachedStatement query, db.prepare_cached(internal::kDuplicatePairPage));
  query->bind(1, page_size).bind(2, db::page_offset(page, page_size));
  std::vector<DuplicatePairRow> rows;
  for (;;) {
    LP_TRY(const bool found, query->step());
    // A page past the end reads no rows and returns an empty list, while total still counts every
    // pair.
    if (!found) return rows;
    DuplicatePairRow row;
    LP_TRY(row.first_id, query->strict_text(0));
    LP_TRY(row.second_id, query->strict_text(1));
    LP_TRY(row.identity_type, query->strict_text(2));
    LP_TRY(row.identity_display, query->strict_text(3));
    rows.push_back(std::move(row));
  }
}

}  // namespace

Result<DuplicatePairPage> list_duplicate_pairs(Database& database, std::int64_t page, std::int64_t page_size) {
  if (page < 1 || page_size < 1 || page_size > kMaxDuplicatePageSize) {
    return fail(AppError::validation(kInvalidDuplicatePage));
  }
  // The lock stays held across the count, the page query and the candidate reads, so a write
  // cannot slip in between them.
  auto db = database.lock();
  DuplicatePairPage result{.data = {}, .total = 0, .page = page, .page_size = page_size};
  LP_TRY(result.total, count_pairs(*db));
  LP_TRY(const std::vector<DuplicatePairRow> rows, pair_rows(*db, page, page_size));
  LP_TRY(result.data, load_duplicate_pair_candidates(*db, rows));
  return result;
}

}  // namespace lumapost::imports
