/*
 * Tests phone normalization and the calling-code table. normalize_phone is run over a named table
 * where each input gives either a "+digits" form or an exact validation detail. The table tests
 * fix the size, grouping and order of country_calling_codes. calling_code_of is checked on samples
 * and then on every three-digit start against a reference that scans the list for the first code
 * that begins the digits.
 */
#include "application/contacts/phone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "support/expected_matchers.h"
#include "support/named_case.h"

namespace lumapost::contacts {
namespace {

using ::lumapost::testing::CaseName;
using ::lumapost::testing::IsError;
using ::lumapost::testing::IsOkAndHolds;
using ::lumapost::testing::NamedCase;

// The first value in each PhoneCase below initializes the NamedCase base, which CaseName() uses to
// name the test.
struct PhoneCase : NamedCase<PhoneCase> {
  const char* input;
  const char* expected;  // nullptr when refused
  // Only read when expected is nullptr.
  const char* detail;
};

class NormalizePhone : public ::testing::TestWithParam<PhoneCase> {};

TEST_P(NormalizePhone, GivesInternationalFormOrExactError) {
  const auto& c = GetParam();
  if (c.expected != nullptr) {
    EXPECT_THAT(normalize_phone(c.input), IsOkAndHolds(std::string(c.expected))) << c.input;
  } else {
    EXPECT_THAT(normalize_phone(c.input), IsError(ErrorKind::kValidation, c.detail)) << c.input;
  }
}

// Blanks, dashes, brackets and dots are dropped, and one or more leading "00" groups act like "+".
// For example "0060123456789" becomes "60123456789", 11 digits, giving "+60123456789". Eight to
// fifteen digits are accepted. A leading zero after the prefix, or no digits at all, is the wrong
// length. Letters, slashes, blanks-only input and empty input are unsupported.
INSTANTIATE_TEST_SUITE_P(
    Table, NormalizePhone,
    ::testing::Values(PhoneCase{"SpacesAndDashes", "+60 12-345 6789", "+60123456789", nullptr},
                      PhoneCase{"SurroundingBlanks", "  +60123456789\t", "+60123456789", nullptr},
                      PhoneCase{"BracketsAndDots", "(60) 12.345.6789", "+60123456789", nullptr},
                      PhoneCase{"DigitsOnly", "60123456789", "+60123456789", nullptr},
                      PhoneCase{"DoubleZeroPrefix", "0060123456789", "+60123456789", nullptr},
                      PhoneCase{"RepeatedDoubleZeroPrefix", "00 0060123456789", "+60123456789", nullptr},
                      PhoneCase{"EightDigits", "12345678", "+12345678", nullptr},
                      PhoneCase{"FifteenDigits", "123456789012345", "+123456789012345", nullptr},
                      PhoneCase{"SevenDigits", "1234567", nullptr, kPhoneWrongLength},
                      PhoneCase{"SixteenDigits", "1234567890123456", nullptr, kPhoneWrongLength},
                      PhoneCase{"LeadingZero", "0123456789", nullptr, kPhoneWrongLength},
                      PhoneCase{"PlusLeadingZero", "+0123456789", nullptr, kPhoneWrongLength},
                      PhoneCase{"OnlyDoubleZero", "00", nullptr, kPhoneWrongLength},
                      PhoneCase{"OnlyPunctuation", "+--()", nullptr, kPhoneWrongLength},
                      PhoneCase{"Letter", "+60 12 345 678a", nullptr, kPhoneUnsupportedCharacters},
                      PhoneCase{"Slash", "+60/123456789", nullptr, kPhoneUnsupportedCharacters},
                      PhoneCase{"OnlyBlanks", "   ", nullptr, kPhoneUnsupportedCharacters},
                      PhoneCase{"Empty", "", nullptr, kPhoneUnsupportedCharacters}),
    CaseName());

// 161 three-digit codes, then 44 two-digit codes, then "1" and "7" make 207 in all. Longer codes
// are listed first, so a first-match scan meets a longer code before any shorter code that also
// begins the digits.
TEST(CountryCallingCodes, HoldsTheE164GroupsInOrder) {
  const auto codes = country_calling_codes();
  ASSERT_EQ(codes.size(), 207u);
  EXPECT_EQ(std::count_if(codes.begin(), codes.end(), [](auto c) { return c.size() == 3; }), 161);
  EXPECT_EQ(std::count_if(codes.begin(), codes.end(), [](auto c) { return c.size() == 2; }), 44);
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.begin() + 161));
  EXPECT_TRUE(std::is_sorted(codes.begin() + 161, codes.begin() + 205));
  EXPECT_EQ(codes[205], "1");
  EXPECT_EQ(codes[206], "7");
}

TEST(CountryCallingCodes, FindsTheLongestCodeThatBeginsTheDigits) {
  EXPECT_EQ(calling_code_of("+60123456789"), "60");
  EXPECT_EQ(calling_code_of("+12025550123"), "1");
  EXPECT_EQ(calling_code_of("+35312345678"), "353");
  EXPECT_EQ(calling_code_of("+79161234567"), "7");
  // The only one-digit codes are "1" and "7", and longer codes don't fit one digit, so "+8"
  // matches nothing.
  EXPECT_EQ(calling_code_of("+8"), std::nullopt);
}

// Every three-digit start, with and without "+", cut short and followed by a non-digit, against
// the rule as documented: the first listed code that is not longer than the digits and begins them.
TEST(CountryCallingCodes, AgreesWithTheFirstListedCodeForEveryStart) {
  // The size check keeps a code longer than the digits from matching.
  const auto first_listed = [](std::string_view digits) -> std::optional<std::string> {
    for (const std::string_view code : country_calling_codes()) {
      if (code.size() <= digits.size() && digits.starts_with(code)) return std::string(code);
    }
    return std::nullopt;
  };
  // Every start from "000" to "999", zero-padded by %03d.
  for (int start = 0; start < 1000; ++start) {
    char three[4];
    std::snprintf(three, sizeof three, "%03d", start);
    // std::string(three, n) takes the first n characters. The "x9" and "-" variants check that
    // matching stops at the first non-digit, because no listed code can begin "12x".
    for (const std::string& digits : {std::string(three) + "4567890", std::string(three), std::string(three, 2),
                                      std::string(three, 1), std::string(three, 2) + "x9", std::string(three, 1) + "-"}) {
      EXPECT_EQ(calling_code_of("+" + digits), first_listed(digits)) << digits;
      // With or without the leading "+", the answer must be the same.
      EXPECT_EQ(calling_code_of(digits), first_listed(digits)) << digits;
    }
  }
  EXPECT_EQ(calling_code_of("+"), std::nullopt);
  EXPECT_EQ(calling_code_of(""), std::nullopt);
}

}  // namespace
}  // namespace lumapost::contacts
