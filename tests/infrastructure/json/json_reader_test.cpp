#include "infrastructure/json/json_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumapost::json {
namespace {

TEST(JsonCommandInput, RepeatedMemberCountsOnceWithItsLastValue) {
  auto value = read_command_input(R"({"pin":"1","pin":"2"})");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->size(), 1u);
  EXPECT_EQ((*value)["pin"], "2");
}

TEST(JsonCommandInput, MembersAreExaminedInAscendingByteOrderOfNames) {
  // Upper case sorts before lower case and bytes above 0x7F (é) after every ASCII letter.
  auto value = read_command_input(R"({"é":1,"b":2,"B":3,"a":4})");
  ASSERT_TRUE(value);
  std::vector<std::string> names;
  for (auto it = value->begin(); it != value->end(); ++it) names.push_back(it.key());
  EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "b", "é"}));
}

TEST(JsonCommandInput, NumbersKeepTheirKind) {
  auto value = read_command_input(R"([5, -5, 5.0, 1e3, 18446744073709551615, 18446744073709551616])");
  ASSERT_TRUE(value);
  EXPECT_TRUE((*value)[0].is_number_unsigned());
  EXPECT_TRUE((*value)[1].is_number_integer() && !(*value)[1].is_number_unsigned());
  EXPECT_TRUE((*value)[2].is_number_float());
  EXPECT_TRUE((*value)[3].is_number_float());
  EXPECT_TRUE((*value)[4].is_number_unsigned());
  EXPECT_TRUE((*value)[5].is_number_float());  // beyond 64 bits
}

TEST(JsonCommandInput, TextThatIsNotOneJsonValueIsRefused) {
  for (const char* text : {"", "{", "{} {}", "nope", "{\"a\":}"}) {
    EXPECT_FALSE(read_command_input(text)) << text;
  }
}

TEST(JsonStoredJson, RepeatedMemberFailsAtAnyDepthButSameNameInSiblingObjectsIsFine) {
  EXPECT_EQ(read_stored_json(R"({"failedAttempts":1,"failedAttempts":2})").error(),
            "duplicate field `failedAttempts`");
  EXPECT_EQ(read_stored_json(R"({"a":{"x":1,"x":2}})").error(), "duplicate field `x`");
  auto siblings = read_stored_json(R"([{"x":1},{"x":2}])");
  ASSERT_TRUE(siblings);
  EXPECT_EQ((*siblings)[1]["x"], 2);
}

TEST(JsonStoredJson, SyntaxFaultNamesThePositionWithoutTheLibraryPrefix) {
  auto bad = read_stored_json("{\"a\":");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().find("[json.exception"), std::string::npos);
  EXPECT_NE(bad.error().find("line 1"), std::string::npos) << bad.error();
}

}  // namespace
}  // namespace lumapost::json
