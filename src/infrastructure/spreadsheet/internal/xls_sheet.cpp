/*
 * Reads the first worksheet of a BIFF workbook through freexl. open_xls_first_sheet opens the file
 * and hands the handle to XlsSheetRows, which owns it and closes it when destroyed. measure
 * selects sheet 0, reads its dimensions and decodes every cell once to find the used range, so
 * undecodable cells and broken limits fail at opening. next then decodes the range row by row on
 * demand. Cell decoding turns numbers, text and date or time cells into text, and turns dates back
 * into serial numbers.
 */
#include "infrastructure/spreadsheet/internal/xls_sheet.h"

#include <freexl.h>

#include <cstdio>

#include "infrastructure/spreadsheet/internal/cell_text.h"
#include "infrastructure/spreadsheet/internal/used_range.h"

namespace lumapost::spreadsheet::internal {
namespace {

// freexl hands dates and times back as text; the cell rules want the serial they were stored as.
std::optional<std::string> date_time_text(const FreeXL_CellValue& cell) {
  int year = 1899;
  unsigned month = 12, day = 30, hour = 0, minute = 0, second = 0;
  const char* text = cell.value.text_value;
  bool read = false;
  // A cell of each kind must match its whole pattern. A partial match leaves read false, and the
  // caller then reports the cell unreadable.
  if (cell.type == FREEXL_CELL_DATE) read = std::sscanf(text, "%d-%u-%u", &year, &month, &day) == 3;
  if (cell.type == FREEXL_CELL_DATETIME) {
    read = std::sscanf(text, "%d-%u-%u %u:%u:%u", &year, &month, &day, &hour, &minute, &second) == 6;
  }
  if (cell.type == FREEXL_CELL_TIME) read = std::sscanf(text, "%u:%u:%u", &hour, &minute, &second) == 3;
  if (!read) return std::nullopt;
  // A time alone is the fraction of day 0 (1899-12-30).
  const std::optional<double> serial = date_serial(year, month, day, hour * 3600.0 + minute * 60.0 + second);
  if (!serial) return std::nullopt;
  // The serial is formatted like any other number, so a date reads the same as the numeric cell it
  // was stored as.
  return number_text(*serial);
}

// The cell's text; none for an empty cell; SheetFailure for one that cannot be decoded.
SheetResult<std::optional<std::string>> cell_text(const void* handle, unsigned row, unsigned short column,
                                                  std::size_t cap) {
  FreeXL_CellValue cell;
  if (freexl_get_cell_value(handle, row, column, &cell) != FREEXL_OK) {
    return std::unexpected(SheetFailure::kSheetUnreadable);
  }
  switch (cell.type) {
    case FREEXL_CELL_NULL: return std::nullopt;
    // The integer goes through double so that integers and doubles share one formatting.
    case FREEXL_CELL_INT: return number_text(static_cast<double>(cell.value.int_value));
    case FREEXL_CELL_DOUBLE: return number_text(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: {
      std::string text;
      // Text is cut at max_kept_cell_bytes, the same cap used for every format's cells.
      append_capped(text, cell.value.text_value, cap);
      return text;
    }
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
      if (auto text = date_time_text(cell)) return text;
      return std::unexpected(SheetFailure::kSheetUnreadable);
    // Any type not handled above counts as damage rather than as an empty cell.
    default: return std::unexpected(SheetFailure::kSheetUnreadable);
  }
}

class XlsSheetRows final : public SheetRows {
 public:
  XlsSheetRows(const void* handle, SheetLimits limits) : handle_(handle), limits_(limits) {}
  // Copying is removed so that only one object ever closes the handle.
  XlsSheetRows(const XlsSheetRows&) = delete;
  XlsSheetRows& operator=(const XlsSheetRows&) = delete;
  ~XlsSheetRows() override { freexl_close(handle_); }

  SheetResult<void> measure() {
    unsigned sheets = 0;
    if (freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK) {
      return std::unexpected(SheetFailure::kNotAWorkbook);
    }
    if (sheets == 0) return std::unexpected(SheetFailure::kNoSheets);
    if (freexl_select_active_worksheet(handle_, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle_, &rows_, &columns_) != FREEXL_OK) {
      return std::unexpected(SheetFailure::kSheetUnreadable);
    }
    // Every cell is decoded here, so a damaged cell fails opening instead of surfacing part way
    // through next. freexl counts from 0, so row and column are shifted to the range's 1-based
    // numbering.
    for (unsigned row = 0; row < rows_; ++row) {
      for (unsigned short column = 0; column < columns_; ++column) {
        auto text = cell_text(handle_, row, column, limits_.max_kept_cell_bytes);
        if (!text) return std::unexpected(text.error());
        if (!*text) continue;
        if (auto broken = range_.add(row + 1, column + 1u, limits_)) return std::unexpected(*broken);
      }
    }
    // For an empty range this stays 0, and next returns false at once.
    next_row_ = range_.first_row;
    return {};
  }

  std::size_t width() const override { return range_.width(); }

  SheetResult<bool> next(std::vector<std::string>& cells) override {
    if (range_.empty() || next_row_ > range_.last_row) return false;
    cells.assign(range_.width(), std::string());
    for (std::uint64_t column = range_.first_column; column <= range_.last_column; ++column) {
      // The shift back to freexl's 0-based indices: range row 5, column 3 reads freexl row 4,
      // column 2.
      auto text = cell_text(handle_, static_cast<unsigned>(next_row_ - 1), static_cast<unsigned short>(column - 1),
                            limits_.max_kept_cell_bytes);
      if (!text) return std::unexpected(text.error());
      // Empty cells keep the empty string set by assign.
      if (*text) cells[column - range_.first_column] = std::move(**text);
    }
    ++next_row_;
    return true;
  }

 private:
  const void* handle_;
  SheetLimits limits_;
  unsigned rows_ = 0;
  unsigned short columns_ = 0;
  UsedRange range_;
  std::uint64_t next_row_ = 0;
};

}  // namespace

SheetResult<std::unique_ptr<SheetRows>> open_xls_first_sheet(const std::filesystem::path& path,
                                                            const SheetLimits& limits) {
  const void* handle = nullptr;
  if (freexl_open(path.c_str(), &handle) != FREEXL_OK) {
    // freexl may have set a handle even though opening failed, so it is closed before returning.
    if (handle != nullptr) freexl_close(handle);
    return std::unexpected(SheetFailure::kNotAWorkbook);
  }
  auto rows = std::make_unique<XlsSheetRows>(handle, limits);
  auto measured = rows->measure();
  // On failure, destroying rows closes the handle.
  if (!measured) return std::unexpected(measured.error());
  return rows;
}

}  // namespace lumapost::spreadsheet::internal
