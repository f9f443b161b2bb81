#include "infrastructure/spreadsheet/sheet_reader.h"

#include "infrastructure/spreadsheet/internal/ods_sheet.h"
#include "infrastructure/spreadsheet/internal/xls_sheet.h"
#include "infrastructure/spreadsheet/internal/xlsx_sheet.h"

namespace lumapost::spreadsheet {

SheetResult<std::unique_ptr<SheetRows>> open_first_sheet(const std::filesystem::path& path, WorkbookFormat format,
                                                         const SheetLimits& limits) {
  if (format == WorkbookFormat::kXlsx) return internal::open_xlsx_first_sheet(path, limits);
  // Whatever the name says, the first format that opens is used; a format that opens but whose
  // sheet fails ends the search. No library reads the binary XLSB format, so such a file fails
  // like any other package that is not a workbook.
  auto xls = internal::open_xls_first_sheet(path, limits);
  if (xls || xls.error() != SheetFailure::kNotAWorkbook) return xls;
  auto xlsx = internal::open_xlsx_first_sheet(path, limits);
  if (xlsx || xlsx.error() != SheetFailure::kNotAWorkbook) return xlsx;
  return internal::open_ods_first_sheet(path, limits);
}

}  // namespace lumapost::spreadsheet
