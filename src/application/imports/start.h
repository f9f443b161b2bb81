// Starting a prepared import: the rows selected for writing become one durable `contact_import`
// job (priority 20, 3 attempts, progress total the row count), the session becomes queued, and
// one "contact_import.queued" audit row is written, all in one transaction. No contact is written
// here; the queue worker runs the job later.
//
// Rows selected for writing: valid or invalid with resolution create, existing with update. With
// `includeMissingRequired`, invalid rows that lack only their phone (PHONE_REQUIRED with a record)
// are given resolution create first; a failed start undoes that too.
//
// Thread-safety: takes the database lock itself; the caller must not hold it.
#pragma once

#include <cstdint>
#include <string>

#include "application/imports/import_records.h"
#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/database.h"

namespace lumapost::imports {

inline constexpr const char* kStartNeedsConfirmation = "starting an import requires confirmation";
inline constexpr const char* kImportNotReady = "the import is not ready to start";
inline constexpr const char* kNoRowsToWrite = "the import has no rows selected for writing";
inline constexpr char kContactImportJobType[] = "contact_import";
inline constexpr std::int64_t kContactImportPriority = 20;
inline constexpr std::int64_t kContactImportAttempts = 3;

struct StartImportResult {
  std::string session_id;  // as sent
  std::string job_id;
  std::int64_t queued_rows = 0;
};

// Checks the id ("invalid identifier") and the confirmation (kStartNeedsConfirmation) before the
// database; then NotFound for an unknown session, Conflict kImportNotReady unless it is ready,
// Conflict kNoRowsToWrite when no row is selected.
[[nodiscard]] Result<StartImportResult> queue_contact_import(Database& database, const Clock& clock,
                                                             const StartImportInput& input);

}  // namespace lumapost::imports
