// AudienceVariables: keys held in a constant table and keys set one by one behave as one sorted
// set of variables.
#include "application/campaigns/audience/audience_row.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumapost::campaigns {
namespace {

using Pairs = std::vector<std::pair<std::string_view, std::string_view>>;

constexpr std::string_view kFixed[] = {"b", "d", "f"};

AudienceVariables fixed_bdf() {
  AudienceVariables v(kFixed);
  v.fixed_value(0) = "B";
  v.fixed_value(2) = "F";
  return v;
}

TEST(AudienceVariables, FixedAndSetKeysReadAsOneSortedSet) {
  AudienceVariables v = fixed_bdf();
  v.set("e", "E");
  v.set("a", "A");
  v.set_if_missing("g", "G");
  v.set_if_missing("b", "ignored");  // a fixed key already has a value, even an empty one
  v.set_if_missing("d", "ignored");
  EXPECT_EQ(v.entries(), (Pairs{{"a", "A"}, {"b", "B"}, {"d", ""}, {"e", "E"}, {"f", "F"}, {"g", "G"}}));
  EXPECT_EQ(v.size(), 6U);
  ASSERT_NE(v.find("d"), nullptr);
  EXPECT_EQ(*v.find("d"), "");
  EXPECT_EQ(*v.find("e"), "E");
  EXPECT_EQ(v.find("c"), nullptr);
  EXPECT_EQ(v.find("B"), nullptr);  // case-sensitive
}

TEST(AudienceVariables, SetAndAssignReplaceFixedAndSetValues) {
  AudienceVariables v = fixed_bdf();
  v.set("b", "B2");
  v.assign("f", "F2");
  v.set("x", "X");
  v.assign("x", "X2");
  v.assign("y", "Y");
  EXPECT_EQ(v.entries(), (Pairs{{"b", "B2"}, {"d", ""}, {"f", "F2"}, {"x", "X2"}, {"y", "Y"}}));
}

TEST(AudienceVariables, EqualityComparesContentNotHowKeysAreHeld) {
  AudienceVariables built;
  built.set("f", "F");
  built.set("d", "");
  built.set("b", "B");
  EXPECT_EQ(fixed_bdf(), built);
  AudienceVariables copy = fixed_bdf();
  EXPECT_EQ(copy, fixed_bdf());
  copy.set("d", "D");
  EXPECT_NE(copy, fixed_bdf());
  built.set("z", "");
  EXPECT_NE(fixed_bdf(), built);
}

}  // namespace
}  // namespace lumapost::campaigns
