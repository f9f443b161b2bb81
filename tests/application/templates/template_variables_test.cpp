/*
 * Table test for extract_template_variables: each Case has a body and either the expected variable
 * list or the expectation that it is refused with kTemplateVariableSyntax. Accepted names are
 * trimmed of ASCII and Unicode white space, lower-cased and listed once in order of first
 * appearance.
 */
#include "application/templates/template_variables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/expected_matchers.h"

namespace lumapost::templates {
namespace {

using ::lumapost::testing::IsError;
using ::lumapost::testing::IsOkAndHolds;
using Variables = std::vector<std::string>;

struct Case {
  const char* test_name;
  std::string body;
  bool refused;
  Variables variables;  // when accepted

  // Lets gtest print a case by its name instead of dumping the struct.
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.test_name; }
};

// 80 characters starting with a letter, exactly the longest name allowed. With 'c' appended it
// becomes 81 and is refused.
const std::string kName80 = "a" + std::string(79, 'b');

// The rules implied by the table: a name starts with a letter and continues with letters, digits,
// dots or underscores, up to 80 characters. A number is 1 to 99 without a leading zero. Any "{{"
// or "}}" left after the placeholders are removed refuses the body. For example, "{{{a}}{" loses
// "{{a}}" and leaves "{{", while "{{{name}}}" leaves only single braces.
const Case kCases[] = {
    {"MixedCaseNumberAndCustomKey", "Hello {{Name}}, order {{ 2 }} for {{name}} and {{custom.tier}}", false,
     {"name", "2", "custom.tier"}},
    {"FirstAppearanceOrderWithoutRepeats", "{{first_name}} {{ FIRST_NAME }} {{1}} {{first_name}}", false,
     {"first_name", "1"}},
    {"NoBraces", "Thanks for your order", false, {}},
    {"EmptyBody", "", false, {}},
    {"TabsAndLineBreaksInside", "{{\tcity\n}} {{\r\n2 }}", false, {"city", "2"}},
    {"UnicodeWhiteSpaceInside", "{{\xC2\xA0name\xE3\x80\x80}} {{\xE2\x80\x8A" "3}}", false, {"name", "3"}},
    {"NameOfEightyCharacters", "{{" + kName80 + "}}", false, {kName80}},
    {"NumbersOneAndNinetyNine", "{{1}} {{99}}", false, {"1", "99"}},
    {"DotsAndUnderscoresAfterTheFirstLetter", "{{custom.loyalty_tier.v2}}", false, {"custom.loyalty_tier.v2"}},
    {"SingleBracesArePlainText", "{name} } and { x", false, {}},
    {"TripleBracesKeepTheInnerPlaceholder", "{{{name}}}", false, {"name"}},
    {"SpaceInsideTheName", "{{first name}}", true, {}},
    {"NameOfEightyOneCharacters", "{{" + kName80 + "c}}", true, {}},
    {"LoneOpeningBraces", "Hi {{ there", true, {}},
    {"LoneClosingBraces", "Hi }} there", true, {}},
    {"NameClosedBySingleBrace", "{{name}", true, {}},
    {"Zero", "{{0}}", true, {}},
    {"LeadingZero", "{{05}}", true, {}},
    {"OneHundred", "{{100}}", true, {}},
    {"DigitThenLetter", "{{1a}}", true, {}},
    {"NameStartingWithUnderscore", "{{_name}}", true, {}},
    {"NameStartingWithDot", "{{.name}}", true, {}},
    {"EmptyBraces", "{{}}", true, {}},
    {"OnlySpacesBetweenBraces", "{{   }}", true, {}},
    {"BracesMeetOnceAPlaceholderIsRemoved", "{{{a}}{", true, {}},
    {"GoodPlaceholderBesideABadOne", "{{name}} and {{bad name}}", true, {}},
};

class TemplateVariables : public ::testing::TestWithParam<Case> {};

TEST_P(TemplateVariables, ListsDistinctVariablesOrRefusesLeftoverBraces) {
  const Case& c = GetParam();
  if (c.refused) {
    EXPECT_THAT(extract_template_variables(c.body), IsError(ErrorKind::kValidation, kTemplateVariableSyntax))
        << c.body;
  } else {
    EXPECT_THAT(extract_template_variables(c.body), IsOkAndHolds(c.variables)) << c.body;
  }
}

// Each instance is named after its case, so a failure points to its row in the table.
INSTANTIATE_TEST_SUITE_P(Table, TemplateVariables, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.test_name); });

}  // namespace
}  // namespace lumapost::templates
