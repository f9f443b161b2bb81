/*
 * Tests read_command_input and read_stored_json. Command input keeps the last value of a repeated
 * member, orders members by name bytes, keeps integer, unsigned and float kinds apart, and refuses
 * text that is not one JSON value or that nests 128 levels. Stored JSON refuses repeated members
 * at any depth, except inside the object that is the value of the member named by the second
 * argument. Its syntax faults carry a line position and no library prefix.
 */
#include "infrastructure/json/json_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace lumapost::json {
namespace {

TEST(JsonCommandInput, RepeatedMemberCountsOnceWithItsLastValue) {
  auto value = read_command_input(R"({"pin":"1","pin":"2"})");
  ASSERT_TRUE(value);
  // The repeated name counts as one member, not two.
  EXPECT_EQ(value->size(), 1u);
  EXPECT_EQ((*value)["pin"], "2");
}

TEST(JsonCommandInput, MembersAreExaminedInAscendingByteOrderOfNames) {
  // Upper case sorts before lower case and bytes above 0x7F (é) after every ASCII letter.
  auto value = read_command_input(R"({"é":1,"b":2,"B":3,"a":4})");
  ASSERT_TRUE(value);
  std::vector<std::string> names;
  // Iteration order is the order the names are examined in, so it shows the byte ordering
  // directly.
  for (auto it = value->begin(); it != value->end(); ++it) names.push_back(it.key());
  EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "b", "é"}));
}

TEST(JsonCommandInput, NumbersKeepTheirKind) {
  // 5 reads as unsigned and -5 as a signed integer. 5.0 and 1e3 read as floats even though they
  // are whole numbers. 18446744073709551615 still fits unsigned, and one more overflows into a
  // float.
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
  // These are: empty text, an unclosed object, two values, a bare word, and a member with no
  // value.
  for (const char* text : {"", "{", "{} {}", "nope", "{\"a\":}"}) {
    auto value = read_command_input(text);
    ASSERT_FALSE(value) << text;
    EXPECT_EQ(value.error(), InputFault::kNotJson) << text;
  }
}

TEST(JsonCommandInput, ReadsAt127LevelsAndRefusesThe128th) {
  // arrays(n) nests n arrays. objects(n) nests n objects through "a", so objects(3) is
  // {"a":{"a":{}}}.
  auto arrays = [](std::size_t n) { return std::string(n, '[') + std::string(n, ']'); };
  auto objects = [](std::size_t n) {
    std::string t;
    for (std::size_t i = 1; i < n; ++i) t += R"({"a":)";
    return t + "{}" + std::string(n - 1, '}');
  };
  struct Case {
    std::string text;
    std::optional<InputFault> fault;
  };
  const Case cases[] = {
      {arrays(127), std::nullopt},
      {arrays(128), InputFault::kTooDeep},
      {objects(127), std::nullopt},
      {objects(128), InputFault::kTooDeep},
      {"[" + objects(126) + "]", std::nullopt},
      {"[" + objects(127) + "]", InputFault::kTooDeep},
      {"[[1],[2]," + arrays(126) + "]", std::nullopt},
      // The first fault in reading order: too deep before broken, broken before too deep.
      {std::string(128, '[') + "!", InputFault::kTooDeep},
      {"[!" + arrays(200) + "]", InputFault::kNotJson},
  };
  // Only the first 40 bytes and the size are traced, keeping deep texts readable.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40) + " (" + std::to_string(c.text.size()) + " bytes)");
    auto value = read_command_input(c.text);
    if (!c.fault) {
      EXPECT_TRUE(value);
    } else {
      ASSERT_FALSE(value);
      EXPECT_EQ(value.error(), *c.fault);
    }
  }
}

TEST(JsonStoredJson, RepeatedMemberFailsAtAnyDepthButSameNameInSiblingObjectsIsFine) {
  // Stored text is strict: a repeat is a fault, even at the top level.
  EXPECT_EQ(read_stored_json(R"({"failedAttempts":1,"failedAttempts":2})").error(),
            "duplicate field `failedAttempts`");
  EXPECT_EQ(read_stored_json(R"({"a":{"x":1,"x":2}})").error(), "duplicate field `x`");
  auto siblings = read_stored_json(R"([{"x":1},{"x":2}])");
  ASSERT_TRUE(siblings);
  EXPECT_EQ((*siblings)[1]["x"], 2);
}

TEST(JsonStoredJson, RepeatsKeepTheLastValueOnlyInsideTheNamedMembersObject) {
  // The repeats under "vars" are allowed both at the top and inside the array, so the lenience
  // follows the member name wherever it appears.
  auto lenient = read_stored_json(R"({"v":[{"vars":{"a":"1","a":"2"}}],"vars":{"b":1,"b":3}})", "vars");
  ASSERT_TRUE(lenient) << lenient.error();
  EXPECT_EQ((*lenient)["v"][0]["vars"]["a"], "2");
  EXPECT_EQ((*lenient)["vars"]["b"], 3);
  // The object holding the named member, its siblings and objects below it stay strict.
  EXPECT_EQ(read_stored_json(R"({"vars":{},"vars":{}})", "vars").error(), "duplicate field `vars`");
  // Lenience covers only the members of the "vars" object itself; an object nested inside it is
  // strict again.
  EXPECT_EQ(read_stored_json(R"({"vars":{"a":{"x":1,"x":2}}})", "vars").error(), "duplicate field `x`");
  EXPECT_EQ(read_stored_json(R"({"vars":[{"a":1,"a":2}]})", "vars").error(), "duplicate field `a`");
  EXPECT_EQ(read_stored_json(R"({"vars":1,"o":{"a":1,"a":2}})", "vars").error(), "duplicate field `a`");
}

TEST(JsonStoredJson, SyntaxFaultNamesThePositionWithoutTheLibraryPrefix) {
  auto bad = read_stored_json("{\"a\":");
  ASSERT_FALSE(bad);
  // The library's exception prefix must be stripped, while the position text is kept.
  EXPECT_EQ(bad.error().find("[json.exception"), std::string::npos);
  EXPECT_NE(bad.error().find("line 1"), std::string::npos) << bad.error();
}

}  // namespace
}  // namespace lumapost::json
