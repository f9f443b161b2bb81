// The occasion run history: one row per rule and local run date, with the send outcome of the
// run's campaigns. Listing it is also where queued runs are closed once every campaign they
// handed work to has finished; nothing else moves a run out of 'queued'.
//
// Thread-safety: uses the caller's connection under the caller's database lock; its three
// statements (roll-up, count, page) each commit by themselves, so a failing count or page leaves
// the roll-up in place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application/page.h"
#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::occasions {

// OccasionRunQuery: ruleId, accountId (texts or null: absent or null filters nothing; an empty
// text is a filter on the empty id and matches nothing), page (from 1), pageSize (1 to 50).
struct OccasionRunQuery {
  std::optional<std::string> rule_id;
  std::optional<std::string> account_id;
  std::int64_t page = 1;
  std::int64_t page_size = 50;
};

// OccasionRun: id, ruleId, ruleName (the rule's current name), localRunDate, scheduledAt, status,
// dueCount, queuedCount, skippedCount (as run preparation recorded them), accepted (recipients of
// the run's campaigns 'acknowledged'), failed ('failed' or 'ambiguous'), errorCode, completedAt.
struct OccasionRun {
  std::string id;
  std::string rule_id;
  std::string rule_name;
  std::string local_run_date;
  std::int64_t scheduled_at = 0;
  std::string status;
  std::int64_t due_count = 0;
  std::int64_t queued_count = 0;
  std::int64_t skipped_count = 0;
  std::int64_t accepted = 0;
  std::int64_t failed = 0;
  std::optional<std::string> error_code;
  std::optional<std::int64_t> completed_at;

  bool operator==(const OccasionRun&) const = default;
};

// OccasionRunPage: data, total (the runs matching the filters), page, pageSize.
using OccasionRunPage = Page<OccasionRun>;

// First closes every queued run of the database (whatever the filters) that has at least one
// campaign link and no linked campaign still unfinished (a campaign is finished when 'completed',
// 'failed' or 'cancelled'; links to deleted campaigns count neither way): 'failed' when one of its
// campaigns failed or was cancelled, else 'completed'; completed_at keeps an earlier value, else
// now; error_code is kept. Then pages the matching runs, latest scheduled first (ties by id).
// VALIDATION_ERROR "invalid occasion page bounds" for page < 1 or pageSize outside 1..50, before
// anything is written; database failures by their kind. A page past the end is empty.
[[nodiscard]] Result<OccasionRunPage> query_occasion_runs(db::Connection& db, const Clock& clock,
                                                          const OccasionRunQuery& query);

}  // namespace lumapost::occasions
