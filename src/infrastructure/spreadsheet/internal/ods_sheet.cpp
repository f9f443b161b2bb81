/*
 * Reads the first sheet of an OpenDocument spreadsheet from its content.xml. ContentHandler
 * receives start, end and text events and acts only on elements directly inside the first table.
 * Before start_rows_pass it reports each valued cell's block to the shared UsedRange; afterwards
 * it gathers a row's cells and, at the row's end, hands every repeated row and column inside that
 * range to the RowAssembler. Values are decoded by value-type: strings from paragraphs or
 * string-value, numbers, dates and times as number text, booleans as written. Malformed repeats or
 * values set the failure.
 */
#include "infrastructure/spreadsheet/internal/ods_sheet.h"

#include <charconv>
#include <cstdio>

#include "infrastructure/spreadsheet/internal/cell_text.h"
#include "infrastructure/spreadsheet/internal/streamed_sheet.h"

namespace lumapost::spreadsheet::internal {
namespace {

constexpr const char* kContent = "content.xml";
// Repeats beyond the format's own grid are damage, not content.
constexpr std::uint64_t kMaxRows = 1'048'576;
constexpr std::uint64_t kMaxColumns = 16'384;

// A missing attribute means 1; empty text, trailing characters, overflow or 0 give none: "3" gives
// 3, "3a" and "0" give none.
std::optional<std::uint64_t> repeat_of(const char* text) {
  if (text == nullptr) return 1;
  std::uint64_t value = 0;
  const std::string_view digits(text);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || value == 0) {
    return std::nullopt;
  }
  return value;
}

// "1990-01-15" or "1990-01-15T12:00:00[.5]" as a serial.
std::optional<std::string> date_text(std::string_view stored) {
  int year = 0;
  unsigned month = 0, day = 0, hour = 0, minute = 0;
  double second = 0;
  const std::string text(stored);
  const int fields = std::sscanf(text.c_str(), "%d-%u-%uT%u:%u:%lf", &year, &month, &day, &hour, &minute, &second);
  if (fields != 3 && fields != 6) return std::nullopt;
  const std::optional<double> serial = date_serial(year, month, day, hour * 3600.0 + minute * 60.0 + second);
  if (!serial) return std::nullopt;
  return number_text(*serial);
}

// "PT12H30M00S" as a fraction of a day.
std::optional<std::string> time_text(std::string_view stored) {
  unsigned hours = 0, minutes = 0;
  double seconds = 0;
  if (std::sscanf(std::string(stored).c_str(), "PT%uH%uM%lfS", &hours, &minutes, &seconds) != 3) return std::nullopt;
  return number_text((hours * 3600.0 + minutes * 60.0 + seconds) / 86'400.0);
}

// One <table:table-cell> as it is read.
struct OdsCell {
  std::uint64_t repeat = 1;
  std::optional<std::string> text;  // the decoded value; none for an empty cell
  // True while the text is still gathered from child elements rather than taken from an attribute.
  bool is_string = false;
  bool is_error = false;
  // Counts p elements so each later one starts on a new line.
  int paragraphs = 0;
  int skip_depth = 0;  // inside an annotation, whose text is not the cell's
  bool in_paragraph = false;
};

class ContentHandler final : public SheetPassHandler {
 public:
  ContentHandler(const SheetLimits& limits, UsedRange& range) : limits_(limits), range_(range), rows_(range) {}
  void start_rows_pass() override { assembling_ = true; }
  RowAssembler& rows() override { return rows_; }
  // A content.xml with no table at all has no sheets.
  std::optional<SheetFailure> after_bounds() const override {
    return tables_ == 0 ? std::optional(SheetFailure::kNoSheets) : std::nullopt;
  }

  void start(std::string_view name, const char** attributes) override {
    // tables_ counts every table ever opened and table_depth_ the current nesting, so only
    // elements at depth 1 of the first table pass; nested and later tables are ignored.
    if (name == "table") {
      ++tables_;
      ++table_depth_;
    }
    if (tables_ != 1 || table_depth_ != 1) return;
    if (name == "table-row") return start_row(attribute(attributes, "number-rows-repeated"));
    if (name == "table-cell" || name == "covered-table-cell") return start_cell(attributes);
    if (!in_cell_) return;
    // Annotations can nest, so skip_depth counts them; cells that are not gathering text ignore
    // all children.
    if (name == "annotation") ++cell_.skip_depth;
    if (cell_.skip_depth > 0 || !cell_.is_string) return;
    if (name == "p") {
      // The first paragraph adds nothing; each later one starts with a newline.
      if (cell_.paragraphs++ > 0) append("\n");
      cell_.in_paragraph = true;
    } else if (name == "s") {
      const std::optional<std::uint64_t> spaces = repeat_of(attribute(attributes, "c"));
      // c="3" adds three spaces; the count is capped at the kept-cell size so a huge count
      // allocates no more than the cap, and an invalid count adds one space.
      append(std::string(std::min<std::uint64_t>(spaces.value_or(1), limits_.max_kept_cell_bytes), ' '));
    } else if (name == "tab") {
      append("\t");
    } else if (name == "line-break") {
      append("\n");
    }
  }

  void end(std::string_view name) override {
    if (name == "table") {
      --table_depth_;
      return;
    }
    if (tables_ != 1 || table_depth_ != 1) return;
    if (name == "table-row") return end_row();
    if (name == "table-cell" || name == "covered-table-cell") return end_cell();
    if (in_cell_ && name == "annotation") --cell_.skip_depth;
    if (in_cell_ && name == "p") cell_.in_paragraph = false;
  }

  void text(std::string_view more) override {
    // Text outside a p or inside an annotation is not part of the value.
    if (in_cell_ && cell_.is_string && cell_.skip_depth == 0 && cell_.in_paragraph) append(more);
  }

 private:
  void damaged() { failure = SheetFailure::kSheetUnreadable; }
  // Reached only for cells whose text was emplaced in start_cell.
  void append(std::string_view more) { append_capped(*cell_.text, more, limits_.max_kept_cell_bytes); }

  void start_row(const char* repeat) {
    const std::optional<std::uint64_t> rows = repeat_of(repeat);
    // A row repeat reaching past the format's last row is damage.
    if (!rows || row_ + *rows > kMaxRows) return damaged();
    row_repeat_ = *rows;
    column_ = 0;
  }

  void start_cell(const char** attributes) {
    // Reset per cell so nothing carries over from the previous one.
    cell_ = OdsCell();
    in_cell_ = true;
    const std::optional<std::uint64_t> repeat = repeat_of(attribute(attributes, "number-columns-repeated"));
    if (!repeat || column_ + *repeat > kMaxColumns) return damaged();
    cell_.repeat = *repeat;
    const char* type = attribute(attributes, "value-type");
    if (type == nullptr) return;
    const std::string_view kind(type);
    const char* calc_kind = nullptr;
    // Any attribute whose local name is value-type and whose value is error marks an error cell,
    // whatever kind holds.
    for (const char** at = attributes; *at != nullptr; at += 2) {
      if (local_name(at[0]) == "value-type" && std::string_view(at[1]) == "error") calc_kind = at[1];
    }
    if (calc_kind != nullptr || kind == "string") {
      cell_.is_string = true;
      cell_.is_error = calc_kind != nullptr;
      cell_.text.emplace();
      // string-value holds the whole text, so is_string is cleared and paragraphs are not read;
      // error cells always read their text from paragraphs.
      if (const char* value = attribute(attributes, "string-value"); value != nullptr && !cell_.is_error) {
        append(value);
        cell_.is_string = false;  // the attribute holds the whole text
      }
      return;
    }
    std::optional<std::string> decoded;
    // Numeric, date and time cells need their value attribute to decode; a boolean must be exactly
    // "true" or "false".
    if (kind == "float" || kind == "percentage" || kind == "currency") {
      decoded = attribute(attributes, "value") ? number_text(attribute(attributes, "value")) : std::nullopt;
    } else if (kind == "date") {
      decoded = attribute(attributes, "date-value") ? date_text(attribute(attributes, "date-value")) : std::nullopt;
    } else if (kind == "time") {
      decoded = attribute(attributes, "time-value") ? time_text(attribute(attributes, "time-value")) : std::nullopt;
    } else if (kind == "boolean") {
      const char* value = attribute(attributes, "boolean-value");
      if (value != nullptr && (std::string_view(value) == "true" || std::string_view(value) == "false")) {
        decoded = value;
      }
    }
    // A typed cell whose value is missing or does not decode is damage, and so is an unknown
    // value-type, which decodes nothing.
    if (!decoded) return damaged();
    cell_.text = std::move(decoded);
  }

  void end_cell() {
    in_cell_ = false;
    // Columns are 1-based; column_ advances by the repeat even for an empty cell so later cells
    // keep their positions.
    const std::uint64_t first = column_ + 1;
    column_ += cell_.repeat;
    if (!cell_.text) return;
    // An error cell must hold one of the known error literals.
    if (cell_.is_error && !is_error_value(*cell_.text)) return damaged();
    if (assembling_) {
      cells_.emplace_back(first, *cell_.text, cell_.repeat);
    } else if (auto broken = range_.add(row_ + 1, first, limits_, row_repeat_, cell_.repeat)) {
      failure = broken;
    }
  }

  // A repeated row is delivered once per repeat that lies inside the range.
  void end_row() {
    // With row_ at 4 and a repeat of 3, rows 5 to 7 are covered; if the range ends at row 6, only
    // rows 5 and 6 are delivered. row_ advances even for rows outside the range.
    const std::uint64_t first = row_ + 1;
    row_ += row_repeat_;
    if (assembling_) {
      const std::uint64_t last = std::min(row_, range_.last_row);
      for (std::uint64_t row = std::max(first, range_.first_row); row <= last; ++row) {
        rows_.begin_row(row);
        for (const auto& [column, text, repeat] : cells_) {
          const std::uint64_t end = std::min(column + repeat - 1, range_.last_column);
          for (std::uint64_t at = std::max(column, range_.first_column); at <= end; ++at) rows_.cell(at, text);
        }
        rows_.end_row();
      }
    }
    // Cleared in both passes so each row starts empty.
    cells_.clear();
  }

  const SheetLimits& limits_;
  UsedRange& range_;
  RowAssembler rows_;
  bool assembling_ = false;
  int tables_ = 0;
  int table_depth_ = 0;
  // Rows finished so far in the first table.
  std::uint64_t row_ = 0;
  std::uint64_t row_repeat_ = 1;
  // Columns consumed so far in the current row.
  std::uint64_t column_ = 0;
  bool in_cell_ = false;
  OdsCell cell_;
  std::vector<std::tuple<std::uint64_t, std::string, std::uint64_t>> cells_;  // column, text, repeat
};

}  // namespace

// A ZIP error passes through, and an archive without content.xml is not a workbook. The factory
// builds a handler bound to the limits and the range the streamed sheet supplies.
SheetResult<std::unique_ptr<SheetRows>> open_ods_first_sheet(const std::filesystem::path& path,
                                                            const SheetLimits& limits) {
  auto package = ZipPackage::open(path);
  if (!package) return std::unexpected(package.error());
  if (!package->has(kContent)) return std::unexpected(SheetFailure::kNotAWorkbook);
  return open_streamed_sheet(std::move(*package), kContent, limits, [](const SheetLimits& at, UsedRange& range) {
    return std::make_unique<ContentHandler>(at, range);
  });
}

}  // namespace lumapost::spreadsheet::internal
