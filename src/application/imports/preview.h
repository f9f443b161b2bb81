// The review of a prepared import: pages of a session's rows, and switching a row that matches an
// existing contact between update and skip.
//
// Both check their input before the database is touched and then hold the database lock for
// their statements. The preview writes nothing; the resolution change is one UPDATE and writes no
// audit row and no session counter.
//
//   preview_import_rows(database, {"session-1", " valid ", 1, 50})   // trimmed: valid rows only
//
// Thread-safety: takes the database lock itself; the caller must not hold it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application/imports/import_queries.h"
#include "application/imports/import_records.h"
#include "application/imports/normalized_row.h"
#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/database.h"

namespace lumapost::imports {

inline constexpr const char* kInvalidPreviewPage = "invalid import preview page";
inline constexpr const char* kInvalidRowFilter = "invalid import row filter";
inline constexpr const char* kInvalidResolution = "existing rows can only be updated or skipped";
inline constexpr const char* kResolutionConflict = "the import row cannot change resolution";
inline constexpr std::int64_t kMaxPreviewPageSize = 100;

// One stored row at the command boundary: its columns, `raw_json` read and written back as is,
// and `normalized_json` read as the record (none when the column is NULL).
struct ImportRow {
  StoredImportRow stored;
  std::optional<NormalizedImportRow> normalized;
};

struct ImportPreview {
  ImportSession session;
  std::vector<ImportRow> rows;  // ascending row number
  std::int64_t page = 0;
  std::int64_t page_size = 0;
  std::int64_t total = 0;  // rows matching the filter, every page
};

// Reads both stored JSON texts: Internal with the reader's message when either is unreadable.
[[nodiscard]] Result<ImportRow> import_row_from_stored(StoredImportRow stored);

// Checks, in order: the id ("invalid identifier"), 1 <= page and 1 <= pageSize <= 100
// (kInvalidPreviewPage), the trimmed filter (none for absent, "" or "all"; else one of the row
// statuses or "skipped", kInvalidRowFilter). Then counts and pages the rows; NotFound when the
// session does not exist (after counting), Internal for an unreadable row.
[[nodiscard]] Result<ImportPreview> preview_import_rows(Database& database, const ImportPreviewQuery& query);

// Checks the two ids, then `resolution` exactly "update" or "skip" (kInvalidResolution). Changes
// only an existing row of that session while the session is ready, else Conflict
// kResolutionConflict; answers the row read back by id.
[[nodiscard]] Result<ImportRow> set_import_row_resolution(Database& database, const Clock& clock,
                                                          const ImportRowResolutionInput& input);

}  // namespace lumapost::imports
