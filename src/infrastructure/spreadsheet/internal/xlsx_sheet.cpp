/*
 * Streams the first sheet of an Office Open XML workbook. open_xlsx_first_sheet opens the zip
 * package, finds the sheet and shared strings through read_xlsx_layout, and loads the shared
 * strings once. It then gives open_streamed_sheet a factory for SheetHandler, and both passes
 * share the one table. SheetHandler tracks the current row and column from <row> and <c> events
 * and collects each cell's type, value and inline text. At the end of a cell it decodes the text,
 * then either grows the used range or hands the text to the row assembler, depending on the pass.
 * Damage is recorded in failure.
 */
#include "infrastructure/spreadsheet/internal/xlsx_sheet.h"

#include <charconv>

#include "infrastructure/spreadsheet/internal/cell_text.h"
#include "infrastructure/spreadsheet/internal/streamed_sheet.h"
#include "infrastructure/spreadsheet/internal/xlsx_parts.h"

namespace lumapost::spreadsheet::internal {
namespace {

// The largest row and column numbers accepted. A row or column beyond them counts as damage.
constexpr std::uint64_t kMaxRows = 1'048'576;
constexpr std::uint64_t kMaxColumns = 16'384;

std::optional<std::uint64_t> parse_count(std::string_view digits) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Rejects empty input, a sign and trailing characters: "12a" and "-1" give none, "12" gives 12.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

struct CellReference {
  std::uint64_t row = 0;
  std::uint64_t column = 0;
};

// "C4" as row 4, column 3; none for anything else.
std::optional<CellReference> parse_reference(std::string_view text) {
  CellReference reference;
  std::size_t at = 0;
  // Reads at most three uppercase letters: "AB12" gives column 1 × 26 + 2 = 28 and row 12. In
  // "ABCD1" the fourth letter is left to parse_count, which fails on "D1".
  for (; at < text.size() && text[at] >= 'A' && text[at] <= 'Z' && at < 3; ++at) {
    reference.column = reference.column * 26 + static_cast<std::uint64_t>(text[at] - 'A' + 1);
  }
  const std::optional<std::uint64_t> row = parse_count(text.substr(at));
  // At least one letter is required, so a bare "12" is rejected.
  if (at == 0 || !row) return std::nullopt;
  reference.row = *row;
  return reference;
}

// One <c> element as it is read.
struct Cell {
  std::uint64_t column = 0;
  std::string type;
  std::string value;
  // Set by either <v> or <is>. A <c> with neither, such as a styled empty cell, is skipped at its
  // end.
  bool has_value = false;
  bool in_value = false;
  bool in_inline = false;
  // Stays set after </is>, so decode can tell an inline string from a plain <v> value.
  bool saw_inline = false;
  RunText inline_text;
};

// Reads <sheetData>: in the bounds pass it grows the used range, in the rows pass it assembles
// the range's rows. Both passes decode every cell, so the same content fails the same way.
class SheetHandler final : public SheetPassHandler {
 public:
  SheetHandler(std::shared_ptr<const SharedStrings> strings, const SheetLimits& limits, UsedRange& range)
      : strings_(std::move(strings)), limits_(limits), range_(range), rows_(range) {}

  void start_rows_pass() override { assembling_ = true; }
  RowAssembler& rows() override { return rows_; }

  void start(std::string_view name, const char** attributes) override {
    if (name == "row") {
      start_row(attribute(attributes, "r"));
    } else if (name == "c") {
      start_cell(attribute(attributes, "r"), attribute(attributes, "t"));
    } else if (in_cell_ && cell_.in_inline) {
      cell_.inline_text.start(name);
    } else if (in_cell_ && name == "v") {
      cell_.in_value = true;
      cell_.has_value = true;
    } else if (in_cell_ && name == "is") {
      cell_.in_inline = cell_.saw_inline = true;
      cell_.has_value = true;
    }
  }

  void end(std::string_view name) override {
    if (name == "row") {
      if (assembling_) rows_.end_row();
    } else if (name == "c") {
      end_cell();
    } else if (in_cell_ && name == "is") {
      cell_.in_inline = false;
    } else if (in_cell_ && cell_.in_inline) {
      cell_.inline_text.end(name);
    } else if (in_cell_ && name == "v") {
      cell_.in_value = false;
    }
  }

  void text(std::string_view more) override {
    if (!in_cell_) return;
    if (cell_.in_inline) cell_.inline_text.text(more, limits_.max_kept_cell_bytes);
    if (cell_.in_value) append_capped(cell_.value, more, limits_.max_kept_cell_bytes);
  }

 private:
  void damaged() { failure = SheetFailure::kSheetUnreadable; }

  void start_row(const char* reference) {
    // A <row> without r takes the next number. Rows must strictly increase, so r="3" after row 3
    // is damage.
    std::optional<std::uint64_t> row = reference ? parse_count(reference) : std::optional(row_ + 1);
    if (!row || *row <= row_ || *row > kMaxRows) return damaged();
    row_ = *row;
    column_ = 0;
    // Begun only in the rows pass. In the bounds pass rows_ is never touched.
    if (assembling_) rows_.begin_row(row_);
  }

  void start_cell(const char* reference, const char* type) {
    cell_ = Cell();
    in_cell_ = true;
    // Without r, a cell follows the previous column. With r, it must sit in the current row and
    // past the previous column: after B2, a cell "A2" is damage, while "D2" is fine and leaves C2
    // empty.
    std::uint64_t column = column_ + 1;
    if (reference != nullptr) {
      const std::optional<CellReference> parsed = parse_reference(reference);
      if (!parsed || parsed->row != row_) return damaged();
      column = parsed->column;
    }
    // row_ == 0 means a <c> came before any <row>.
    if (row_ == 0 || column <= column_ || column > kMaxColumns) return damaged();
    column_ = cell_.column = column;
    cell_.type = type != nullptr ? type : "n";
  }

  void end_cell() {
    in_cell_ = false;
    if (!cell_.has_value) return;
    // Both passes decode every valued cell, so the rows pass meets the same failures the bounds
    // pass did.
    std::optional<std::string> text = decode();
    if (!text) return damaged();
    if (assembling_) {
      rows_.cell(cell_.column, *text);
    } else if (auto broken = range_.add(row_, cell_.column, limits_)) {
      failure = broken;
    }
  }

  std::optional<std::string> decode() const {
    const std::string& type = cell_.type;
    // Type "n" is also the default that start_cell gives when t is missing.
    if (type == "n") return number_text(cell_.value);
    if (type == "b") return boolean_text(cell_.value);
    if (type == "str" || type == "d") return cell_.value;
    // An inline-string cell without <is> falls back to its <v> text.
    if (type == "inlineStr") return cell_.saw_inline ? cell_.inline_text.value : cell_.value;
    // Error text is kept only when is_error_value accepts it. Anything else counts as damage.
    if (type == "e") return is_error_value(cell_.value) ? std::optional(cell_.value) : std::nullopt;
    if (type == "s") {
      const std::optional<std::uint64_t> index = parse_count(cell_.value);
      // The index must be a plain count below the table size. An index past the end, for example
      // into an empty table, counts as damage.
      if (!index || *index >= strings_->size()) return std::nullopt;
      return std::string(strings_->at(*index));
    }
    // Any other type counts as damage.
    return std::nullopt;
  }

  std::shared_ptr<const SharedStrings> strings_;
  const SheetLimits& limits_;
  UsedRange& range_;
  RowAssembler rows_;
  bool assembling_ = false;
  std::uint64_t row_ = 0;
  std::uint64_t column_ = 0;
  bool in_cell_ = false;
  Cell cell_;
};

}  // namespace

SheetResult<std::unique_ptr<SheetRows>> open_xlsx_first_sheet(const std::filesystem::path& path,
                                                             const SheetLimits& limits) {
  auto package = ZipPackage::open(path);
  if (!package) return std::unexpected(package.error());
  auto layout = read_xlsx_layout(*package, limits);
  if (!layout) return std::unexpected(layout.error());
  SharedStrings strings;
  if (layout->shared_strings) {
    auto read = read_shared_strings(*package, *layout->shared_strings, limits);
    if (!read) return std::unexpected(read.error());
    strings = std::move(*read);
  }
  // The lambda copies this shared pointer, so every handler it makes reads the same table, and the
  // table outlives this function.
  auto shared = std::make_shared<const SharedStrings>(std::move(strings));
  return open_streamed_sheet(std::move(*package), layout->first_sheet, limits,
                             [shared](const SheetLimits& at, UsedRange& range) {
                               return std::make_unique<SheetHandler>(shared, at, range);
                             });
}

}  // namespace lumapost::spreadsheet::internal
