// Spreadsheet staging: the first worksheet of a workbook (hidden or not) becomes an import session
// exactly as a delimited file does. The used range's first row gives the headers (cleaned and
// checked as for delimited files); every later non-blank row of the range is one raw row, and
// blank rows inside the range count toward the 100,000-row limit without taking a row number.
//
// The sheet is streamed, never held whole: its bounds are measured first, so a range wider than
// 100 columns fails with kColumnCount and one taller than 100,000 data rows with kTooManyRows
// before anything is stored; rows are then read one at a time inside the staging transaction.
//
// Failures: Import with kWorkbookUnopenable, kNoWorksheets, kSheetUnreadable, kNoHeaderRow or a
// text of staging.h; the database kinds while writing. A failed staging leaves nothing behind.
//
// Thread-safety: takes the database lock itself; the caller must not hold it.
#pragma once

#include <filesystem>
#include <string>

#include "application/imports/import_records.h"
#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/database.h"
#include "infrastructure/spreadsheet/sheet_reader.h"

namespace lumapost::imports {

inline constexpr const char* kWorkbookUnopenable = "the XLSX workbook could not be opened";
inline constexpr const char* kNoWorksheets = "the workbook has no worksheets";
inline constexpr const char* kSheetUnreadable = "the first worksheet could not be read";
inline constexpr const char* kNoHeaderRow = "the worksheet has no header row";

// `format` kXlsx for a file named exactly ".xlsx"; kDetect when the extension differs only in case.
[[nodiscard]] Result<StagedImport> stage_xlsx_import(Database& database, const Clock& clock,
                                                     const std::filesystem::path& path, const std::string& file_name,
                                                     spreadsheet::WorkbookFormat format);

}  // namespace lumapost::imports
