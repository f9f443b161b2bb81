// The spreadsheet reader of the import: the first worksheet of a workbook file (hidden sheets
// included), row by row, each cell already turned into its text.
//
// Cell texts: shared, inline and formula strings as stored (rich-text runs joined, phonetic runs
// left out); numbers, dates and times as the shortest fixed-notation decimal that reads back to
// the same double (60123456789, 0.15, 32888.5, -3); booleans "false" for 0, else "true"; the seven
// error values as stored; date cells written as ISO text as stored; a formula gives its cached
// value. A cell of any other kind makes the sheet unreadable.
//
// Memory stays bounded in the file: each package entry is inflated as a stream under a size cap
// and a compression-ratio check, XML with a document type declaration is refused (no entities),
// and the sheet is read twice, once for the used range's bounds (failing as soon as the range is
// wider or taller than the limits) and once for its rows, so only one row is held at a time.
//
// Thread-safety: one reader per thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace lumapost::spreadsheet {

enum class SheetFailure {
  kNotAWorkbook,      // not a readable package of a known format, or its workbook parts are missing
  kNoSheets,          // the workbook lists no sheet
  kSheetUnreadable,   // damaged sheet content, an unknown cell kind or error value, an inflation cap
  kTooWide,           // the used range is wider than max_columns
  kTooManyDataRows,   // the used range has more than max_data_rows rows below its first
};

template <class T>
using SheetResult = std::expected<T, SheetFailure>;

struct SheetLimits {
  std::size_t max_columns = 100;
  std::size_t max_data_rows = 100'000;
  // A package entry inflating past this many bytes is refused.
  std::uint64_t max_entry_bytes = 512ull * 1024 * 1024;
  // An entry that inflates past ratio_floor_bytes is refused when it inflates to more than
  // max_ratio times its compressed size: real sheets compress far less than a bomb.
  std::uint64_t max_ratio = 200;
  std::uint64_t ratio_floor_bytes = 1024 * 1024;
  // A longer cell text is cut (at a UTF-8 boundary) to at least this many bytes: enough to know
  // it breaks any cell-length limit without holding all of it.
  std::size_t max_kept_cell_bytes = 80'004;
};

enum class WorkbookFormat {
  kXlsx,    // an Office Open XML workbook only
  kDetect,  // legacy XLS, XLSX, binary XLSB, OpenDocument: the first that opens
};

// The used range of a sheet: a rectangle from its topmost to its bottom-most row holding a valued
// cell and from its leftmost to its rightmost such column. Rows come top to bottom, header row
// first; a row inside the range that the file does not list at all is not delivered.
class SheetRows {
 public:
  virtual ~SheetRows() = default;
  // Cells per row; 0 when the sheet holds no valued cell (and no row is delivered).
  [[nodiscard]] virtual std::size_t width() const = 0;
  // The next row into `cells` (exactly width() texts, "" for an empty cell): true when one was
  // read, false after the last, or kSheetUnreadable.
  [[nodiscard]] virtual SheetResult<bool> next(std::vector<std::string>& cells) = 0;
};

// Opens the workbook at `path` and the first sheet of its sheet list, and measures its used range.
[[nodiscard]] SheetResult<std::unique_ptr<SheetRows>> open_first_sheet(const std::filesystem::path& path,
                                                                       WorkbookFormat format,
                                                                       const SheetLimits& limits = {});

}  // namespace lumapost::spreadsheet
