// The first table of an OpenDocument spreadsheet (content.xml) as SheetRows.
#pragma once

#include "infrastructure/spreadsheet/sheet_reader.h"

namespace lumapost::spreadsheet::internal {

// kNotAWorkbook for a file that is not an OpenDocument package.
[[nodiscard]] SheetResult<std::unique_ptr<SheetRows>> open_ods_first_sheet(const std::filesystem::path& path,
                                                                           const SheetLimits& limits);

}  // namespace lumapost::spreadsheet::internal
