// The bounds of a sheet's used range, grown one valued cell at a time, and the assembly of its
// rows: shared by every format that streams its cells.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "infrastructure/spreadsheet/sheet_reader.h"

namespace lumapost::spreadsheet::internal {

// 1-based rows and columns, as the formats count them.
struct UsedRange {
  std::uint64_t first_row = 0, last_row = 0, first_column = 0, last_column = 0;
  [[nodiscard]] bool empty() const { return first_row == 0; }
  [[nodiscard]] std::size_t width() const { return empty() ? 0 : last_column - first_column + 1; }

  // Takes in a valued cell (or a run of `rows` × `columns` equal ones starting there); fails as
  // soon as the range breaks a limit.
  [[nodiscard]] std::optional<SheetFailure> add(std::uint64_t row, std::uint64_t column, const SheetLimits& limits,
                                                std::uint64_t rows = 1, std::uint64_t columns = 1);
};

// Lays cells into rows of the range's width and queues each finished row inside the range.
class RowAssembler {
 public:
  explicit RowAssembler(const UsedRange& range) : range_(range) {}
  void begin_row(std::uint64_t row);
  void cell(std::uint64_t column, const std::string& text);
  void end_row();
  [[nodiscard]] bool pop(std::vector<std::string>& cells);

 private:
  const UsedRange& range_;
  bool in_row_ = false;
  std::vector<std::string> cells_;
  std::deque<std::vector<std::string>> ready_;
};

}  // namespace lumapost::spreadsheet::internal
