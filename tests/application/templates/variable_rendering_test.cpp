/*
 * Tests render_template_variables. It replaces placeholders with values from a TemplateVariables
 * map, matching the trimmed key exactly and with case, and sets a flag when a key is absent or its
 * value is empty. Brace runs that are not complete placeholders stay in the output as text. A
 * second test covers ValueInsertion::kJsonStringContent, which escapes each value for use inside a
 * JSON string.
 */
#include "application/templates/variable_rendering.h"

#include <gtest/gtest.h>

#include "support/named_case.h"

namespace lumapost::testing {
namespace {

using templates::render_template_variables;
using templates::RenderedTemplate;
using templates::TemplateVariables;
using templates::ValueInsertion;

struct RenderCase : NamedCase<RenderCase> {
  const char* text;
  TemplateVariables variables;
  RenderedTemplate expected;
};

class RenderTemplateVariables : public ::testing::TestWithParam<RenderCase> {};

TEST_P(RenderTemplateVariables, RendersAndFlagsMissingValues) {
  EXPECT_EQ(render_template_variables(GetParam().text, GetParam().variables), GetParam().expected);
}

// The missing flag is set for an empty value but not for one that is only spaces. For "{{{name}}}"
// the cases expect the output "}" with the flag set, so the placeholder matched there is not read
// with the key "name". A value holding another key's placeholder ends up rendered too, while a
// value holding its own placeholder is left as inserted.
INSTANTIATE_TEST_SUITE_P(
    Table, RenderTemplateVariables,
    ::testing::Values(
        RenderCase{"InnerSpacesSameKey", "{{ first_name }}/{{first_name}}", {{"first_name", "Ana"}}, {"Ana/Ana", false}},
        RenderCase{"KeyIsCaseSensitive", "Hi {{First_Name}}", {{"first_name", "Ana"}}, {"Hi ", true}},
        RenderCase{"UnicodeSpacesTrimmed", "{{\u00a0city\u3000}}", {{"city", "Ipoh"}}, {"Ipoh", false}},
        RenderCase{"EmptyValueIsMissing", "[{{a}}]", {{"a", ""}}, {"[]", true}},
        RenderCase{"SpacesArePresent", "[{{a}}]", {{"a", "  "}}, {"[  ]", false}},
        RenderCase{"TripleBraces", "{{{name}}}", {{"name", "x"}}, {"}", true}},
        RenderCase{"UnclosedStays", "Hi {{first_name", {}, {"Hi {{first_name", false}},
        RenderCase{"LoneCloseStays", "a }} b {{x}}", {{"x", "1"}}, {"a }} b 1", false}},
        RenderCase{"EmptyMapAllMissing", "{{a}}-{{b}}", {}, {"-", true}},
        RenderCase{"ValueHoldingLaterPlaceholder", "{{a}} {{b}}", {{"a", "{{b}}"}, {"b", "B"}}, {"B B", false}},
        RenderCase{"ValueHoldingItself", "{{a}}", {{"a", "<{{a}}>"}}, {"<{{a}}>", false}},
        RenderCase{"RepeatedPlaceholder", "{{a}}{{a}}", {{"a", "x"}}, {"xx", false}}),
    CaseName());

// The quotes, backslash, newline and control character in the values are escaped, so the first
// value stays inside the "screen" string instead of adding a member of its own.
TEST(RenderTemplateVariablesAsJson, InsertsEachValueAsStringContent) {
  const TemplateVariables variables{{"s", "x\",\"screen\":\"ADMIN"}, {"b", "a\\b\n\x01"}};
  EXPECT_EQ(render_template_variables(R"({"screen":"{{s}}","note":"{{b}}"})", variables,
                                      ValueInsertion::kJsonStringContent),
            (RenderedTemplate{R"({"screen":"x\",\"screen\":\"ADMIN","note":"a\\b\n\u0001"})", false}));
}

}  // namespace
}  // namespace lumapost::testing
