/*
 * Stages the first worksheet of a workbook. The sheet is opened under the import's column, row and
 * cell-size limits. Its first row is read and checked as headers. The remaining rows go to
 * internal::store_staged_import through a RecordSource that wraps the sheet reader. Sheet failures
 * at any step map to Import errors.
 */
#include "application/imports/xlsx_staging.h"

#include "application/imports/internal/staging_steps.h"
#include "application/imports/staging.h"

namespace lumapost::imports {
namespace {

AppError sheet_error(spreadsheet::SheetFailure failure) {
  switch (failure) {
    case spreadsheet::SheetFailure::kNotAWorkbook: return AppError::import_error(kWorkbookUnopenable);
    case spreadsheet::SheetFailure::kNoSheets: return AppError::import_error(kNoWorksheets);
    case spreadsheet::SheetFailure::kSheetUnreadable: return AppError::import_error(kSheetUnreadable);
    case spreadsheet::SheetFailure::kTooWide: return AppError::import_error(kColumnCount);
    case spreadsheet::SheetFailure::kTooManyDataRows: return AppError::import_error(kTooManyRows);
  }
  // Reached only for a failure value outside the listed cases, which is reported as an unreadable
  // sheet.
  return AppError::import_error(kSheetUnreadable);
}

spreadsheet::SheetLimits import_limits() {
  spreadsheet::SheetLimits limits;
  limits.max_columns = kMaxColumns;
  limits.max_data_rows = kMaxDataRecords;
  limits.max_kept_cell_bytes = kMaxKeptCellBytes;
  return limits;
}

}  // namespace

Result<StagedImport> stage_xlsx_import(Database& database, const Clock& clock, const std::filesystem::path& path,
                                       const std::string& file_name, spreadsheet::WorkbookFormat format) {
  auto opened = spreadsheet::open_first_sheet(path, format, import_limits());
  if (!opened) return fail(sheet_error(opened.error()));
  // `sheet` refers into `opened`, and the lambda below captures it by reference. Both stay valid
  // only while `opened` is in scope, and that scope covers the store call.
  spreadsheet::SheetRows& sheet = **opened;
  std::vector<std::string> header_row;
  auto read = sheet.next(header_row);
  if (!read) return fail(sheet_error(read.error()));
  // An empty sheet fails here with kNoHeaderRow, whereas empty delimited input fails with
  // kColumnCount.
  if (!*read) return fail(AppError::import_error(kNoHeaderRow));
  LP_TRY(std::vector<std::string> headers, check_import_column_count(header_row));

  const internal::RecordSource next = [&sheet](DelimitedRecord& record) -> Result<bool> {
    auto more = sheet.next(record.cells);
    if (!more) return fail(sheet_error(more.error()));
    // Workbook rows report no separate count, so cell_count is simply the number of cells read.
    record.cell_count = record.cells.size();
    return *more;
  };
  return internal::store_staged_import(database, clock, std::move(headers), next, "xlsx", file_name);
}

}  // namespace lumapost::imports
