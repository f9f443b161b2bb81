// Page offsets for the job list. Thread-safe pure functions.
#pragma once

#include <cstdint>
#include <limits>

namespace lumapost {

// (page - 1) * page_size, saturating at the int64 maximum instead of overflowing.
// REQUIRES: page >= 1 and page_size >= 1 (the list validates both first).
constexpr std::int64_t saturating_page_offset(std::int64_t page, std::int64_t page_size) {
  const std::int64_t skipped_pages = page - 1;
  if (skipped_pages > std::numeric_limits<std::int64_t>::max() / page_size) {
    return std::numeric_limits<std::int64_t>::max();
  }
  return skipped_pages * page_size;
}

}  // namespace lumapost
