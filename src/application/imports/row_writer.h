// Writing one import row as a contact, inside the import job's batch transaction and the row's
// own savepoint: every failure is a row failure, and the caller rolls the savepoint back so that
// nothing of the row (contact, phone, new tag or lead source, values, note) remains.
//
// A row that is not `existing` creates a contact, unless its phone or e-mail now belongs to a
// live contact (Conflict). An `existing` row updates its matched contact and changes a column
// only when the row gave that field (a mapped, non-empty cell): an opted-out, archived contact
// updated from names and phones stays opted out, archived and attributed. A display name not
// chosen by hand is then recomputed from the stored names. New contacts take the defaults:
// "MYR", "unknown", lead source "source-import" when the row names none.
//
// Then: the first phone identifier (or a new one), the incomplete flag, tags found or created by
// name (ASCII case ignored), typed custom values (custom_field_value.h), a note, and one
// "contact_import.created" / "contact_import.updated" audit row.
//
// Thread-safety: under the caller's database lock and transaction.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "application/imports/normalized_row.h"
#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::imports {

inline constexpr const char* kContactTaken = "the staged phone or email now belongs to another contact";
inline constexpr const char* kExistingContactGone = "the existing contact reference is unavailable";
inline constexpr char kImportLeadSourceId[] = "source-import";

// Import field keys whose mapped cell was not empty.
using GivenFields = std::set<std::string, std::less<>>;

struct ImportRowWrite {
  std::string_view session_id;
  std::string_view status;  // the row's status: "existing" updates
  std::optional<std::string_view> existing_contact_id;
  const NormalizedImportRow& row;
  const GivenFields& given;  // consulted by updates only
  std::int64_t at;           // the batch time
};

// The id of the contact written.
[[nodiscard]] Result<std::string> write_import_row(db::Connection& db, const Clock& clock, const ImportRowWrite& write);

}  // namespace lumapost::imports
