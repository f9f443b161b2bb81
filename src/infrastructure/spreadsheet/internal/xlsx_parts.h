// The parts of an Office Open XML workbook around its sheets: where the first sheet and the
// shared strings live, and the shared-string table itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infrastructure/spreadsheet/internal/xml_entry.h"

namespace lumapost::spreadsheet::internal {

struct XlsxLayout {
  std::string first_sheet;                   // the entry name of the first sheet in workbook order
  std::optional<std::string> shared_strings; // the shared-string entry, when the workbook has one
};

// kNotAWorkbook when the package, relationship or workbook parts are missing or damaged;
// kNoSheets when the workbook lists no sheet.
[[nodiscard]] SheetResult<XlsxLayout> read_xlsx_layout(const ZipPackage& package, const SheetLimits& limits);

// The shared strings, held in one buffer: rich-text runs joined, phonetic runs left out.
class SharedStrings {
 public:
  [[nodiscard]] std::size_t size() const { return ends_.size(); }
  [[nodiscard]] std::string_view at(std::size_t index) const {
    const std::uint64_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(pool_).substr(begin, ends_[index] - begin);
  }
  void push(std::string_view text) {
    pool_.append(text);
    ends_.push_back(pool_.size());
  }

 private:
  std::string pool_;
  std::vector<std::uint64_t> ends_;
};

// kSheetUnreadable when the part is damaged or over a cap.
[[nodiscard]] SheetResult<SharedStrings> read_shared_strings(const ZipPackage& package, const std::string& entry,
                                                             const SheetLimits& limits);

// Collects the text of <t> elements, skipping those inside phonetic runs (<rPh>): the text of a
// shared string (<si>) or of an inline string (<is>). Feed it every event of that element.
class RunText {
 public:
  void start(std::string_view name);
  void end(std::string_view name);
  void text(std::string_view more, std::size_t cap);
  std::string value;

 private:
  bool in_text_ = false;
  int phonetic_depth_ = 0;
};

}  // namespace lumapost::spreadsheet::internal
