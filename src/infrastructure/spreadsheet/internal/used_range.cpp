/*
 * Grows a 1-based bounding box over valued cells, then lays cells into rows of its width and
 * queues each row that falls inside it.
 */
#include "infrastructure/spreadsheet/internal/used_range.h"

#include <algorithm>

namespace lumapost::spreadsheet::internal {

std::optional<SheetFailure> UsedRange::add(std::uint64_t row, std::uint64_t column, const SheetLimits& limits,
                                           std::uint64_t rows, std::uint64_t columns) {
  // The last row and column the run covers: one cell at row 4 gives bottom 4, and rows = 3 from
  // there gives 6.
  const std::uint64_t bottom = row + rows - 1;
  const std::uint64_t right = column + columns - 1;
  // An empty range (first_row 0) takes the run's corners as they are, since min against the zeros
  // would pin it to 0.
  if (empty()) {
    first_row = row, last_row = bottom, first_column = column, last_column = right;
  } else {
    first_row = std::min(first_row, row), last_row = std::max(last_row, bottom);
    first_column = std::min(first_column, column), last_column = std::max(last_column, right);
  }
  if (width() > limits.max_columns) return SheetFailure::kTooWide;
  // The difference leaves out the first row: rows 1 to 11 give 10, which is checked against
  // max_data_rows.
  if (last_row - first_row > limits.max_data_rows) return SheetFailure::kTooManyDataRows;
  return std::nullopt;
}

void RowAssembler::begin_row(std::uint64_t row) {
  // Rows outside the range are skipped whole. cells_ is refilled with width empty strings, so
  // columns never set stay empty.
  in_row_ = row >= range_.first_row && row <= range_.last_row;
  if (in_row_) cells_.assign(range_.width(), std::string());
}

void RowAssembler::cell(std::uint64_t column, const std::string& text) {
  if (in_row_ && column >= range_.first_column && column <= range_.last_column) {
    cells_[column - range_.first_column] = text;
  }
}

void RowAssembler::end_row() {
  if (in_row_) ready_.push_back(std::move(cells_));
  in_row_ = false;
}

bool RowAssembler::pop(std::vector<std::string>& cells) {
  if (ready_.empty()) return false;
  cells = std::move(ready_.front());
  ready_.pop_front();
  return true;
}

}  // namespace lumapost::spreadsheet::internal
