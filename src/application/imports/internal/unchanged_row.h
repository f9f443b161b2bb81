// Whether an update row would change nothing: the matched contact's columns (its update time
// aside), its first phone, its incomplete flag, its tag memberships and custom values all keep
// what they hold, and the row brings no note. Such a row writes nothing at all (no contact update,
// no search-index churn, no audit row); it still counts as written, marked imported with its
// contact, as an updated row is.
//
// Both the row-by-row writer and the set-based batch ask this, before they write the row, so both
// skip the same rows.
//
// Thread-safety: under the caller's database lock and transaction.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "application/imports/row_writer.h"

namespace lumapost::imports::internal {

// A custom value as the row writes it: field definition id, value JSON.
using RowValues = std::vector<std::pair<std::string, std::string>>;

// True iff the `existing` row `w` changes nothing, given its resolved lead source and its
// custom values (all of them converted). False for a row with a note, or whose contact is gone
// (the write then fails it as before).
[[nodiscard]] Result<bool> import_row_changes_nothing(db::Connection& db, const ImportRowWrite& w,
                                                      const std::optional<std::string>& source_id,
                                                      const RowValues& values);

}  // namespace lumapost::imports::internal
