// The checks every occasion rule passes before it is saved, previewed or activated: the draft's
// own values (no database), then the rows it refers to.
//
// Thread-safety: validate_occasion_draft is pure; check_occasion_references uses the caller's
// connection under the caller's database lock, one statement per check.
#pragma once

#include "application/occasions/records.h"
#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::occasions {

// In this order, stopping at the first failure, each a VALIDATION_ERROR:
//   1. accountId blank after trimming: "occasion account is required"
//   2. name blank after trimming: "occasion name is required"
//   3. name over 120 or description over 500 characters, counted untrimmed:
//      "occasion name or description is too long"
//   4. occasionType or status outside its set: "invalid occasion type or status"
//   5. missedRunPolicy, feb29Policy, offsetDays (-365..365) or catchUpHours (1..168, whatever the
//      policy): "invalid occasion schedule"
//   6. parse_occasion_clock's texts (send time, then time zone)
//   7. a consent state other than "unknown", "opted_in", "opted_out": "invalid occasion consent filter"
// Value sets compare case-sensitively. Date key, dates and the tag and contact lists are not looked at.
[[nodiscard]] Status validate_occasion_draft(const SaveOccasionInput& draft);

// In this order: the account exists in 'local' and is not archived (VALIDATION_ERROR "occasion
// account was not found"); the default template is usable (resolve_occasion_templates' CONFLICT);
// a "custom:" date key names an active date field (VALIDATION_ERROR "custom occasion date
// variable was not found"). Applies to every status. Database failures by their kind.
[[nodiscard]] Status check_occasion_references(db::Connection& db, const SaveOccasionInput& draft);

}  // namespace lumapost::occasions
