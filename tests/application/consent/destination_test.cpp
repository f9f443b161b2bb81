/*
 * Tests three input checks for consent: normalize_destination, check_consent_source and
 * parse_consent_state. normalize_destination turns a phone number into '+' and digits or refuses
 * it. The destination cases run as one parameterized test, each case named through CaseName.
 */
#include "application/consent/destination.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/expected_matchers.h"
#include "support/named_case.h"

namespace lumapost::consent {
namespace {

using ::lumapost::testing::CaseName;
using ::lumapost::testing::IsError;
using ::lumapost::testing::IsOkAndHolds;
using ::lumapost::testing::NamedCase;

// An expected value of nullptr marks a refused input.
struct DestinationCase : NamedCase<DestinationCase> {
  const char* input;
  const char* expected;  // nullptr: refused
};

class NormalizeDestination : public ::testing::TestWithParam<DestinationCase> {};

TEST_P(NormalizeDestination, GivesTheInternationalFormOrRefuses) {
  const auto& c = GetParam();
  if (c.expected) {
    EXPECT_THAT(normalize_destination(c.input), IsOkAndHolds(std::string(c.expected)));
  } else {
    EXPECT_THAT(normalize_destination(c.input), IsError(ErrorKind::kValidation, kDestinationInvalid));
  }
}

// Blanks around the number are dropped, including the Unicode ones in NoBreakSpacesAround, and
// spaces, hyphens, parentheses, tabs and line breaks inside it are removed. The result needs a
// leading '+' and 7 to 31 digits. A dot, a slash, an inner no-break space, a vertical tab, a
// second '+', a "00" prefix or full-width digits are all refused.
INSTANTIATE_TEST_SUITE_P(
    Table, NormalizeDestination,
    ::testing::Values(
        DestinationCase{"SpacesAndHyphens", "+44 20-7946-0958", "+442079460958"},
        DestinationCase{"BlanksAroundParenthesesInside", "  +1 (415) 555-0100\t", "+14155550100"},
        DestinationCase{"TabsAndLineBreaksInside", "+60\t12\r\n3456789", "+60123456789"},
        DestinationCase{"NoBreakSpacesAround", "\xC2\xA0+60123456789\xE3\x80\x80", "+60123456789"},
        DestinationCase{"SevenDigits", "+1234567", "+1234567"},
        DestinationCase{"ThirtyOneDigits", "+1234567890123456789012345678901", "+1234567890123456789012345678901"},
        DestinationCase{"DotInside", "+44.2079460958", nullptr},
        DestinationCase{"SlashInside", "+44/2079460958", nullptr},
        DestinationCase{"NoBreakSpaceInside", "+44\xC2\xA0" "2079460958", nullptr},
        DestinationCase{"VerticalTabInside", "+44\v2079460958", nullptr},
        DestinationCase{"DoubleZeroForPlus", "00442079460958", nullptr},
        DestinationCase{"NoPlus", "442079460958", nullptr},
        DestinationCase{"FullWidthDigits", "+\xEF\xBC\x94\xEF\xBC\x94\xEF\xBC\x92\xEF\xBC\x90\xEF\xBC\x97\xEF\xBC\x99"
                                           "\xEF\xBC\x94\xEF\xBC\x96",
                        nullptr},
        DestinationCase{"SixDigits", "+123456", nullptr},
        DestinationCase{"ThirtyTwoDigits", "+12345678901234567890123456789012", nullptr},
        DestinationCase{"PlusInside", "+44+2079460958", nullptr},
        DestinationCase{"Empty", "", nullptr}),
    CaseName());

// Only these four exact strings pass. "transport_failure", which stored suppression entries can
// carry, is refused as a caller source.
TEST(CheckConsentSource, AcceptsOnlyTheFourCallerSourcesExactly) {
  for (const char* source : {"manual", "import", "contact_form", "customer_request"}) {
    SCOPED_TRACE(source);
    EXPECT_TRUE(check_consent_source(source).has_value());
  }
  for (const char* source : {"Manual", " manual", "manual ", "transport_failure", ""}) {
    SCOPED_TRACE(source);
    EXPECT_THAT(check_consent_source(source), IsError(ErrorKind::kValidation, kConsentSourceInvalid));
  }
}

// Any value other than exactly "opted_in" or "opted_out" reads as "unknown" rather than being
// refused. There is no case folding or trimming.
TEST(ParseConsentState, ReadsEveryUnknownFormAsUnknown) {
  EXPECT_EQ(parse_consent_state("opted_in"), "opted_in");
  EXPECT_EQ(parse_consent_state("opted_out"), "opted_out");
  for (const char* state : {"unknown", "OPTED_IN", "Opted_out", "", " opted_in"}) {
    SCOPED_TRACE(state);
    EXPECT_EQ(parse_consent_state(state), "unknown");
  }
}

}  // namespace
}  // namespace lumapost::consent
