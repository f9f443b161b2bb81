/*
 * Checks read_json and is_json together. Both refuse text that is not exactly one JSON value,
 * including whitespace only, a trailing comma and single quotes, and both accept one value with
 * whitespace around it. A repeated member keeps its last value, and nesting far past the
 * command-input limit is read.
 */
#include "infrastructure/json/plain_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace lumapost::json {
namespace {

TEST(JsonPlainReader, TextThatIsNotOneJsonValueReadsAsNothing) {
  for (const char* text : {"", " ", "{", "{} {}", "nope", "{\"a\":}", "[1,]", "'a'"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(read_json(text));
    EXPECT_FALSE(is_json(text));
  }
  for (const char* text : {"null", " 0 ", "\"a\"", "[]", R"({"a":[1,{"b":null}]})"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(read_json(text));
    EXPECT_TRUE(is_json(text));
  }
}

TEST(JsonPlainReader, RepeatedMemberKeepsItsLastValueAndDepthIsNotLimited) {
  auto repeated = read_json(R"({"campaignId":"a","campaignId":"b"})");
  ASSERT_TRUE(repeated);
  EXPECT_EQ(repeated->size(), 1u);
  EXPECT_EQ((*repeated)["campaignId"], "b");
  // Far deeper than command input may nest: our own text is read as it stands.
  const std::string deep = std::string(5000, '[') + std::string(5000, ']');
  EXPECT_TRUE(read_json(deep));
  EXPECT_TRUE(is_json(deep));
}

}  // namespace
}  // namespace lumapost::json
