// Preparing an import: the user's column mapping and existing-contact policy are checked, every
// staged row of the session is normalised and classified, and the session becomes ready.
//
// Row outcomes, decided in this order (the resolution is what the import job will do):
//   normaliser error code          -> invalid, that code, no record,            skip
//   no phone                       -> invalid, PHONE_REQUIRED, record kept,      skip
//   phone of an earlier file row   -> duplicate, DUPLICATE_IN_FILE, its number,  skip
//   phone or e-mail of a contact   -> existing, the contact's id,                the policy
//   otherwise                      -> valid,                                     create
// A first row with a phone claims it for the rest of the file whatever its own outcome.
//
// The input checks run before the database lock, so a bad mapping is reported even for an unknown
// session. Then one deferred transaction covers the whole pass: any failure (an unreadable mapping
// document or raw row, a database error) leaves every row, count and the session as they were.
// Preparing again recomputes everything, resolutions chosen by hand included.
//
// Thread-safety: takes the database lock itself; the caller must not hold it.
#pragma once

#include "application/imports/import_records.h"
#include "application/imports/preview.h"
#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/database.h"

namespace lumapost::imports {

inline constexpr const char* kUnknownMappingField = "the import mapping contains an unknown field";
inline constexpr const char* kPhoneColumnRequired = "a phone column is required";
inline constexpr const char* kNameColumnRequired = "a name, first-name, or last-name column is required";
inline constexpr const char* kColumnMappedTwice = "one source column cannot map to multiple contact fields";
inline constexpr const char* kInvalidExistingPolicy = "invalid existing-contact policy";
inline constexpr const char* kSessionCannotBePrepared = "the import session cannot be prepared";
inline constexpr const char* kHeadersUnavailable = "the staged import headers are unavailable";
inline constexpr const char* kUnavailableColumn = "the import mapping references an unavailable column";

// The checks made before the lock, in order: the id ("invalid identifier"), every key an import
// field or "custom:" and 1 to 40 of a-z, 0-9, '_' (kUnknownMappingField), a non-blank phone header
// (kPhoneColumnRequired), a non-blank display, first or last name header (kNameColumnRequired),
// no header given to two keys, blank ones left out (kColumnMappedTwice), and the policy exactly
// "skip" or "update" (kInvalidExistingPolicy). All Validation.
[[nodiscard]] Status check_prepare_import_input(const PrepareImportInput& input);

// The checks, then the pass, then the first preview page (all rows, page 1 of 50) read under a
// fresh lock. After the checks: Conflict kSessionCannotBePrepared for a session that is absent or
// neither staged nor ready; Internal for an unreadable mapping document or raw row (the reader's
// text) and kHeadersUnavailable; Validation kUnavailableColumn for a non-empty mapping value that
// is not a staged header. A failed preview still leaves the committed preparation.
[[nodiscard]] Result<ImportPreview> prepare_import_rows(Database& database, const Clock& clock,
                                                        const PrepareImportInput& input);

}  // namespace lumapost::imports
