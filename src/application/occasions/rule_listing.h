// The occasion rule list with the three dashboard counts of the occasions page.
//
// Thread-safety: uses the caller's connection under the caller's database lock; each statement
// commits by itself (reads only).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "application/occasions/records.h"
#include "application/page.h"
#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::occasions {

// OccasionQuery: accountId, search, status, occasionType (texts or null; absent, null or empty
// filters nothing, and "all" too for status and occasionType), includeArchived (boolean), page
// (from 1), pageSize (1 to 50). Status and type values outside their sets match no rule.
struct OccasionQuery {
  std::optional<std::string> account_id;
  std::optional<std::string> search;
  std::optional<std::string> status;
  std::optional<std::string> occasion_type;
  bool include_archived = false;
  std::int64_t page = 1;
  std::int64_t page_size = 50;
};

// Counts over every rule of the workspace, whatever the query's filters.
struct OccasionSummary {
  std::int64_t active = 0;           // active and not archived
  std::int64_t upcoming_30_days = 0;  // of those, next run within now..now+30 days, both ends included
  // not archived, any status, with a default template that is not usable for its account, or
  // whose latest run (greatest scheduled_at) failed
  std::int64_t attention = 0;

  bool operator==(const OccasionSummary&) const = default;
};

// OccasionRulePage: data, total, page, pageSize, summary.
struct OccasionRulePage : Page<OccasionRule> {
  OccasionSummary summary;
};

inline constexpr std::int64_t kMaxOccasionPageSize = 50;

// The half-open range [first, last) of `count` items that page `page` of `page_size` holds;
// empty past the end. REQUIRES: page >= 1 and page_size >= 1 (any size, without overflow).
std::pair<std::size_t, std::size_t> occasion_page_slice(std::size_t count, std::int64_t page, std::int64_t page_size);

// Rules of 'local', most recently changed first (ties by id). The search is trimmed of Unicode
// white space and fully lower-cased, then matched with LIKE against SQLite's lower() (ASCII only)
// of the name and the description, `%` and `_` acting as wildcards. VALIDATION_ERROR "invalid
// occasion page bounds" for page < 1 or pageSize outside 1..50. A page past the end is empty.
// A rule deleted while the page is read fails the list with NOT_FOUND.
[[nodiscard]] Result<OccasionRulePage> query_occasion_rules(db::Connection& db, const Clock& clock,
                                                            const OccasionQuery& query);

}  // namespace lumapost::occasions
