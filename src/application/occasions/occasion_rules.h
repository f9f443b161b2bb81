// Reading one occasion rule: the stored form (OccasionRule, with its account and template names)
// and the editable form (SaveOccasionInput) that get_occasion answers and saves start from.
//
// Both find archived rules too; filtering by archive state is the caller's business. Neither
// writes anything.
//
// Thread-safety: uses the caller's connection under the caller's database lock, one statement.
#pragma once

#include <string>

#include "application/occasions/records.h"
#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::occasions {

// The rule `id` of workspace 'local' with its account's display name and its default template's
// name and language. A NULL description reads as ""; a list column that is not a JSON array of
// strings (written outside the program) reads as an empty list rather than failing.
// NOT_FOUND (no detail) when there is no such rule; database failures by their kind.
[[nodiscard]] Result<OccasionRule> fetch_occasion_rule(db::Connection& db, const std::string& id);

// The same rule in its editable form: `id` set, the other ten members copied; the names and the
// five times are dropped. Errors as fetch_occasion_rule.
[[nodiscard]] Result<SaveOccasionInput> load_occasion_rule(db::Connection& db, const std::string& id);

// The editable form of a stored rule (what load_occasion_rule answers).
SaveOccasionInput to_save_occasion_input(const OccasionRule& rule);

}  // namespace lumapost::occasions
