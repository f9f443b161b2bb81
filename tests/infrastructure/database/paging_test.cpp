/*
 * Checks page_offset against a table of page and size pairs. Offset is (page - 1) * size; a page
 * below 1 or a size of 0 gives 0, and any product past the int64 maximum gives kMax.
 */
#include "infrastructure/database/paging.h"

#include <gtest/gtest.h>

namespace lumapost::db {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

TEST(PageOffset, SaturatesInsteadOfOverflowing) {
  struct Case {
    std::int64_t page, size, offset;
  };
  for (const Case& c : {Case{1, 50, 0}, Case{2, 50, 50}, Case{0, 50, 0}, Case{-3, 50, 0}, Case{3, 0, 0},
                        Case{kMax, 50, kMax}, Case{kMax / 50 + 1, 50, kMax / 50 * 50}, Case{kMax / 50 + 2, 50, kMax},
                        Case{2, kMax, kMax}, Case{3, kMax, kMax}}) {
    EXPECT_EQ(page_offset(c.page, c.size), c.offset) << c.page << " x " << c.size;
  }
}

}  // namespace
}  // namespace lumapost::db
