// The duplicate review: pairs of live contacts that share a phone number or an e-mail address,
// computed on request (nothing about duplicates is stored) and shown with short summaries.
//
// The pair rule is in internal/duplicate_pair_sql.h. Pairs are ordered e-mail pairs first, then
// by the displayed value (byte order), then by the first and the second id. `total` counts every
// pair; a page past the end has no pairs and the full total.
//
// Thread-safety: list_duplicate_pairs takes the database lock itself and holds it for the count,
// the page and every candidate read, so they all see one state. It writes nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "application/imports/import_queries.h"
#include "application/page.h"
#include "domain/app_error.h"
#include "infrastructure/database/database.h"

namespace lumapost::imports {

inline constexpr std::int64_t kMaxDuplicatePageSize = 50;
inline constexpr const char* kInvalidDuplicatePage = "invalid duplicate page";

using DuplicatePairPage = Page<DuplicatePair>;

// Validation kInvalidDuplicatePage for `page` < 1 or `page_size` outside 1..50, before the
// database is touched. A contact that cannot be read back fails the whole page with a database
// error; no partial page is returned.
[[nodiscard]] Result<DuplicatePairPage> list_duplicate_pairs(Database& database, std::int64_t page,
                                                             std::int64_t page_size);

}  // namespace lumapost::imports
