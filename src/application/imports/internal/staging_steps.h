// The part of staging that every source shares: from cleaned headers and a source of data
// records to a stored session, in one transaction under the database lock.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "application/imports/delimited_reader.h"
#include "application/imports/import_records.h"
#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/database.h"

namespace lumapost::imports::internal {

// The next data record into its argument: true when one was read, false at the end, or the
// source's own failure, which ends staging as it stands.
using RecordSource = std::function<Result<bool>(DelimitedRecord&)>;

// Creates the session (with the suggested mapping of `headers`) and stores every non-blank record
// of `next` as a raw row: more than 100,000 records, an unreadable record or one breaking the cell
// limits fails, and no stored row fails. On any failure nothing is left behind. Takes the lock
// itself; the session is read back under a fresh lock after the commit.
[[nodiscard]] Result<StagedImport> store_staged_import(Database& database, const Clock& clock,
                                                       std::vector<std::string> headers, const RecordSource& next,
                                                       const std::string& source_type,
                                                       const std::optional<std::string>& original_filename);

}  // namespace lumapost::imports::internal
