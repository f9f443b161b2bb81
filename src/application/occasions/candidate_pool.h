// The contacts whose date of one key (birthday, creation date or a custom date) falls on any of a
// set of month-days, read by one query so that every rule on that key, over every day it needs,
// shares one pass over the contacts. Only reads.
//
// Thread-safety: uses the caller's connection under the caller's database lock. A pool is a plain
// value; classification keeps pointers into it, so it must outlive them and stay unchanged.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::occasions {

// One contact with a date on a month-day read, and what classification needs of it.
struct OccasionCandidate {
  std::string contact_id;
  std::string display_name;
  std::string phone;          // the primary phone, "" when none
  std::string language;       // language_code, else preferred_language, else ""
  std::string consent_state;
  std::unordered_set<std::string> tag_ids;  // left empty unless the pool was read with tags
  std::string month_day;      // the key of its date, "MM-DD"
};

struct OccasionCandidatePool {
  std::vector<OccasionCandidate> candidates;  // in the database's order
  // Positions in `candidates` by month-day, each list ascending (so in the database's order).
  std::unordered_map<std::string, std::vector<std::size_t>> by_month_day;
};

// The unarchived, undeleted contacts of 'local' whose `date_field_key` date falls on one of
// `month_days`, in the database's order, which is the same whatever the month-days: each rule
// sees its days' contacts in the order a query of its own would give. With `with_tags`, each
// candidate's tag ids are read too (one query per candidate, so only when a rule filters on tags).
// Errors: a key that is none of "birthday", "created_at" or "custom:<id>" fails to prepare
// (DATABASE_ERROR); database failures by their kind.
[[nodiscard]] Result<OccasionCandidatePool> read_occasion_candidate_pool(db::Connection& db,
                                                                        const std::string& date_field_key,
                                                                        std::span<const std::string> month_days,
                                                                        bool with_tags);

}  // namespace lumapost::occasions
