// Manual skips: one contact left out of one occurrence of one rule.
//
// Thread-safety: uses the caller's connection under the caller's database lock; one statement.
#pragma once

#include <string>

#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::occasions {

// SkipOccasionInput: ruleId, contactId, occurrenceKey (texts).
struct SkipOccasionInput {
  std::string rule_id;
  std::string contact_id;
  std::string occurrence_key;
};

// Stores the skip (reason 'manual') as given; the same skip again changes nothing and succeeds.
// An unknown rule or contact fails its foreign key (DATABASE_ERROR). No audit row.
[[nodiscard]] Status insert_occasion_skip(db::Connection& db, const Clock& clock, const SkipOccasionInput& input);

}  // namespace lumapost::occasions
