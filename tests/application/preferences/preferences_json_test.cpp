/*
 * Tests reading and writing Preferences as JSON. Writing emits every member in one fixed order,
 * and reading fills missing members from default_preferences() and skips unknown members. Reading
 * does not check values against the allowed sets. A table of malformed documents checks that each
 * error begins with the parser's message. Duplicate members are refused at any nesting depth, but
 * only within a single object.
 */
#include "application/preferences/preferences_json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/expected_matchers.h"
#include "support/named_case.h"

namespace lumapost {
namespace {

using ::lumapost::testing::CaseName;
using ::lumapost::testing::NamedCase;

using ::testing::HasSubstr;
using ::testing::StartsWith;

// The exact text the writer produces for default_preferences(), member order included.
constexpr const char* kDefaultsJson =
    R"({"locale":"en","theme":"system","currency":"MYR","notifications":false,"unknownConsentPolicy":"exclude",)"
    R"("dateFormat":"system","attachmentDownloadPolicy":"manual","launchAtStartup":false,"closeBehavior":"tray"})";

TEST(PreferencesJson, DefaultsWriteTheSeededDocumentAndReadBack) {
  EXPECT_EQ(preferences_json(default_preferences()), kDefaultsJson);
  EXPECT_EQ(read_preferences(kDefaultsJson), default_preferences());
}

TEST(PreferencesJson, EveryMemberRoundTripsInDeclaredOrder) {
  Preferences p{"zh-CN", "dark", "USD", true, "block", "ymd", "wifi_only", true, "quit"};
  const std::string text = preferences_json(p);
  EXPECT_EQ(text,
            R"({"locale":"zh-CN","theme":"dark","currency":"USD","notifications":true,"unknownConsentPolicy":"block",)"
            R"("dateFormat":"ymd","attachmentDownloadPolicy":"wifi_only","launchAtStartup":true,"closeBehavior":"quit"})");
  EXPECT_EQ(read_preferences(text), p);
}

// "blue" is not a supported theme, yet it reads back unchanged because checking values is left to
// validate_preferences.
TEST(PreferencesJson, MissingMembersTakeDefaultsUnknownOnesAreIgnoredValuesAreNotChecked) {
  auto read = read_preferences(R"({"theme":"blue","extra":{"a":[1,2]},"notifications":true})");
  ASSERT_TRUE(read.has_value()) << read.error();
  Preferences expected = default_preferences();
  expected.theme = "blue";
  expected.notifications = true;
  EXPECT_EQ(*read, expected);
  EXPECT_EQ(read->close_behavior, "tray");
}

// CaseName uses the first field as the test name, and message_start is matched only as a prefix of
// the error.
struct BadDocument : NamedCase<BadDocument> {
  const char* text;
  const char* message_start;
};

class PreferencesJsonRejects : public ::testing::TestWithParam<BadDocument> {};

TEST_P(PreferencesJsonRejects, WithTheParserMessage) {
  auto read = read_preferences(GetParam().text);
  ASSERT_FALSE(read.has_value());
  EXPECT_THAT(read.error(), StartsWith(GetParam().message_start));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PreferencesJsonRejects,
    ::testing::Values(
        BadDocument{"DuplicateKnownMember", R"({"theme":"dark","theme":"light"})", "duplicate field `theme`"},
        BadDocument{"DuplicateUnknownMember", R"({"x":1,"x":2})", "duplicate field `x`"},
        BadDocument{"DuplicateNestedMember", R"({"x":{"a":1,"a":2}})", "duplicate field `a`"},
        BadDocument{"NumberForText", R"({"locale":1})", "invalid type: number, expected a string for field `locale`"},
        BadDocument{"NullForText", R"({"currency":null})", "invalid type: null, expected a string for field `currency`"},
        BadDocument{"StringForFlag", R"({"notifications":"true"})",
                    "invalid type: string, expected a boolean for field `notifications`"},
        BadDocument{"NotAnObject", R"(["en"])", "invalid type: array, expected a preferences object"},
        BadDocument{"NotJson", R"({"locale":)", "parse error at line 1, column 11"},
        BadDocument{"Empty", "", "parse error at line 1, column 1"}),
    CaseName());

// Duplicate detection is scoped to one object, so "k" appearing once in "a" and once in "b" is
// accepted.
TEST(PreferencesJson, SameNameInSiblingObjectsIsNoDuplicate) {
  auto read = read_preferences(R"({"a":{"k":1},"b":{"k":2},"locale":"ms-MY"})");
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->locale, "ms-MY");
}

}  // namespace
}  // namespace lumapost
