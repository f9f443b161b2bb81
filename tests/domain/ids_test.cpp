/*
 * Checks the id generators against a fake clock. Time-ordered v7 UUIDs must be unique and
 * correctly shaped, sort in creation order, carry the clock's millisecond, and keep ascending when
 * the clock steps back or a large batch is drawn. It also checks that random hex ids have the
 * expected length and alphabet and differ between calls.
 */
#include "domain/ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "fakes/fake_clock.h"

namespace lumapost {
namespace {

// The clock advances just before i = 999, 1999, and so on. That gives 999 ids at the start time,
// then 1000 per millisecond, and a final one alone. Same-millisecond ordering and millisecond
// changes are both exercised.
TEST(Uuid7, TenThousandAreDistinctVersionSevenAndSortByCreation) {
  testing::FakeClock clock(1'800'000'000'000);
  std::vector<std::string> ids;
  for (int i = 0; i < 10'000; ++i) {
    if (i % 1000 == 999) clock.advance(1);  // both within and across milliseconds
    ids.push_back(new_uuid_v7(clock));
  }
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
  // Plain string comparison must match creation order, so the hex digits have to be fixed-width
  // and lowercase.
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  for (const auto& id : ids) {
    // The canonical layout is 36 characters, with hyphens only at 8, 13, 18 and 23.
    ASSERT_EQ(id.size(), 36u) << id;
    EXPECT_EQ(id[8], '-');
    EXPECT_EQ(id[13], '-');
    EXPECT_EQ(id[18], '-') << id;
    EXPECT_EQ(id[23], '-') << id;
    EXPECT_EQ(std::count(id.begin(), id.end(), '-'), 4) << id;
    // Index 14 opens the third group and holds the version digit.
    EXPECT_EQ(id[14], '7') << id;
    // Index 19 opens the fourth group. Its top two bits are 10, so it can only be 8, 9, a or b.
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << "RFC variant: " << id;
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef-"), std::string::npos) << id;
  }
  // Reads the millisecond back out of the first id. It can be no earlier than the clock's start.
  EXPECT_GE(uuid_v7_timestamp_ms(ids.front()), 1'800'000'000'000);
}

TEST(Uuid7, CarriesTheClockTimeAndStaysOrderedWhenTheClockGoesBack) {
  testing::FakeClock clock(1'900'000'000'000);
  const auto a = new_uuid_v7(clock);
  EXPECT_EQ(uuid_v7_timestamp_ms(a), 1'900'000'000'000);
  // Moves the clock 1000 ms into the past. The next id must still sort after the earlier one.
  clock.set(1'899'999'999'000);
  const auto b = new_uuid_v7(clock);
  EXPECT_LT(a, b);
}

// A batch outruns the per-millisecond counter, so it also borrows later milliseconds; single ids
// made before and after it must still sort around it.
TEST(Uuid7, ABatchIsDistinctWellFormedAndOrderedWithSingleIds) {
  testing::FakeClock clock(1'950'000'000'000);
  std::vector<std::string> ids{new_uuid_v7(clock)};
  const std::vector<std::string> batch = new_uuid_v7s(clock, 5000);
  ASSERT_EQ(batch.size(), 5000u);
  ids.insert(ids.end(), batch.begin(), batch.end());
  ids.push_back(new_uuid_v7(clock));
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  for (const auto& id : batch) {
    ASSERT_EQ(id.size(), 36u) << id;
    EXPECT_EQ(id[14], '7') << id;
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << "RFC variant: " << id;
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef-"), std::string::npos) << id;
  }
  // The first id in the batch carries the clock's current millisecond, the same one the single id
  // before it used.
  EXPECT_EQ(uuid_v7_timestamp_ms(batch.front()), 1'950'000'000'000);
  // A batch of zero gives an empty vector.
  EXPECT_TRUE(new_uuid_v7s(clock, 0).empty());
}

// 32 lowercase hex digits. Two calls in a row must not match.
TEST(RandomHexId, Is32LowerCaseHexDigits) {
  const auto a = new_random_hex_id();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, new_random_hex_id());
}

}  // namespace
}  // namespace lumapost
