// A sheet read from one XML entry in two passes: the first measures the used range, the second
// assembles its rows as the entry is fed chunk by chunk. Each format supplies the handler.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "infrastructure/spreadsheet/internal/used_range.h"
#include "infrastructure/spreadsheet/internal/xml_entry.h"

namespace lumapost::spreadsheet::internal {

class SheetPassHandler : public XmlHandler {
 public:
  // Called before the second pass starts: from then on cells go to rows(), not to the range.
  virtual void start_rows_pass() = 0;
  virtual RowAssembler& rows() = 0;
  // A failure that shows only once the whole entry was seen in the first pass.
  [[nodiscard]] virtual std::optional<SheetFailure> after_bounds() const { return std::nullopt; }
};

// Makes a handler over the range being measured (first pass) or already measured (second).
using MakePassHandler = std::function<std::unique_ptr<SheetPassHandler>(const SheetLimits&, UsedRange&)>;

[[nodiscard]] SheetResult<std::unique_ptr<SheetRows>> open_streamed_sheet(ZipPackage package, std::string entry,
                                                                          const SheetLimits& limits,
                                                                          MakePassHandler make);

}  // namespace lumapost::spreadsheet::internal
