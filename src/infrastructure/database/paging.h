// Paging arithmetic shared by every paged query.
//
// Thread-safety: pure functions.
#pragma once

#include <cstdint>
#include <limits>

namespace lumapost::db {

// The row offset of a 1-based page: (page - 1) * page_size, saturated at the largest 64-bit value
// so that a huge page number gives an empty page instead of overflowing. Pages below 1 and
// non-positive sizes give offset 0.
constexpr std::int64_t page_offset(std::int64_t page, std::int64_t page_size) {
  if (page <= 1 || page_size <= 0) return 0;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const std::int64_t pages_before = page - 1;
  if (pages_before > kMax / page_size) return kMax;
  return pages_before * page_size;
}

}  // namespace lumapost::db
