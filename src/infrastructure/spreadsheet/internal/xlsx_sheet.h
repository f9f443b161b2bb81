// The first sheet of an Office Open XML workbook as SheetRows.
#pragma once

#include "infrastructure/spreadsheet/sheet_reader.h"

namespace lumapost::spreadsheet::internal {

// kNotAWorkbook for a file that is not an XLSX package.
[[nodiscard]] SheetResult<std::unique_ptr<SheetRows>> open_xlsx_first_sheet(const std::filesystem::path& path,
                                                                            const SheetLimits& limits);

}  // namespace lumapost::spreadsheet::internal
