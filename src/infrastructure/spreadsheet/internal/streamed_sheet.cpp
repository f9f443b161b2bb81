/*
 * Reads a sheet stored as one XML entry of a zip package in two passes over that entry. measure
 * first has a handler from the supplied factory parse the whole entry, growing range_ through the
 * reference it was given. It then makes a second handler over the same, now fixed, range, switches
 * it to rows mode and opens an incremental stream. next pops assembled rows and feeds more of the
 * entry only when the queue is empty.
 */
#include "infrastructure/spreadsheet/internal/streamed_sheet.h"

namespace lumapost::spreadsheet::internal {
namespace {

class StreamedSheetRows final : public SheetRows {
 public:
  StreamedSheetRows(ZipPackage package, std::string entry, SheetLimits limits)
      : package_(std::move(package)), entry_(std::move(entry)), limits_(limits) {}

  SheetResult<void> measure(const MakePassHandler& make) {
    const std::unique_ptr<SheetPassHandler> bounds = make(limits_, range_);
    auto measured = parse_entry(package_, entry_, *bounds, limits_, SheetFailure::kSheetUnreadable);
    if (!measured) return measured;
    // Checked only after the full parse, because these failures need the whole entry to have been
    // seen.
    if (auto failure = bounds->after_bounds()) return std::unexpected(*failure);
    handler_ = make(limits_, range_);
    handler_->start_rows_pass();
    auto stream = XmlEntryStream::open(package_, entry_, *handler_, limits_, SheetFailure::kSheetUnreadable);
    if (!stream) return std::unexpected(stream.error());
    stream_ = std::move(*stream);
    return {};
  }

  std::size_t width() const override { return range_.width(); }

  SheetResult<bool> next(std::vector<std::string>& cells) override {
    while (!handler_->rows().pop(cells)) {
      // An empty range returns false without feeding, so an entry with no valued cell yields no
      // rows at all.
      if (finished_ || range_.empty()) return false;
      auto more = stream_->feed();
      if (!more) return std::unexpected(more.error());
      finished_ = !*more;
    }
    return true;
  }

 private:
  ZipPackage package_;
  std::string entry_;
  SheetLimits limits_;
  UsedRange range_;
  std::unique_ptr<SheetPassHandler> handler_;
  std::unique_ptr<XmlEntryStream> stream_;
  bool finished_ = false;
};

}  // namespace

SheetResult<std::unique_ptr<SheetRows>> open_streamed_sheet(ZipPackage package, std::string entry,
                                                            const SheetLimits& limits, MakePassHandler make) {
  auto rows = std::make_unique<StreamedSheetRows>(std::move(package), std::move(entry), limits);
  auto measured = rows->measure(make);
  if (!measured) return std::unexpected(measured.error());
  return rows;
}

}  // namespace lumapost::spreadsheet::internal
