// One page of rows that a single key selects (an account scope or a campaign id): the total of
// `count_sql` and the rows of `page_sql`, read under the one lock the caller holds.
//   count_sql  ?1 the key; yields the number of rows
//   page_sql   ?1 the key, ?2 the page size, ?3 the offset of the 1-based `page`
//
// Thread-safety: as the Connection (the caller holds its lock).
#pragma once

#include <cstdint>
#include <vector>

#include "domain/app_error.h"
#include "infrastructure/database/paging.h"
#include "infrastructure/database/row_reads.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::campaigns {

template <typename T>
struct KeyedPage {
  std::int64_t total = 0;
  std::vector<T> rows;
};

// `map` is Result<T>(const db::Statement&); the first failing read or row is the result.
template <typename T, typename Key, typename Map>
[[nodiscard]] Result<KeyedPage<T>> read_keyed_page(db::Connection& db, const char* count_sql, const char* page_sql,
                                                   const Key& key, std::int64_t page, std::int64_t page_size,
                                                   Map map) {
  KeyedPage<T> out;
  // Cached: a page is read again and again (an open list refreshes while a campaign sends), and
  // preparing the page statement cost about as much as running it, all under the lock.
  LP_TRY(auto count, db.prepare_cached(count_sql));
  count->bind(1, key);
  LP_TRY(out.total, db::read_count(*count));
  LP_TRY(auto rows, db.prepare_cached(page_sql));
  rows->bind(1, key).bind(2, page_size).bind(3, db::page_offset(page, page_size));
  LP_TRY(out.rows, db::collect_rows<T>(*rows, map));
  return out;
}

}  // namespace lumapost::campaigns
