// The first sheet of a legacy binary (BIFF) workbook, read with freexl, as SheetRows.
#pragma once

#include "infrastructure/spreadsheet/sheet_reader.h"

namespace lumapost::spreadsheet::internal {

// kNotAWorkbook for a file that freexl cannot open. freexl holds the sheet in memory itself; the
// format's grid (65,536 × 256) bounds it.
[[nodiscard]] SheetResult<std::unique_ptr<SheetRows>> open_xls_first_sheet(const std::filesystem::path& path,
                                                                           const SheetLimits& limits);

}  // namespace lumapost::spreadsheet::internal
