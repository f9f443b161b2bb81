// The campaign placeholder renderer, quirks included, as a table.
#include "application/campaigns/preview/template_render.h"

#include <gtest/gtest.h>

namespace lumapost::campaigns {
namespace {

// Builds the variables by calling set once per pair, in the order given.
AudienceVariables vars(std::initializer_list<std::pair<const char*, const char*>> entries) {
  AudienceVariables v;
  for (const auto& [key, value] : entries) v.set(key, value);
  return v;
}

TEST(RenderTemplateVariables, Rules) {
  // Lookup is case-sensitive, so "First_Name" is a separate key. "loop" holds placeholder text,
  // which shows that inserted values are not rendered again. "blank" and "spaces" separate an
  // empty value, which counts as missing, from whitespace, which is kept as it is.
  const AudienceVariables names = vars({{"first_name", "Ann"}, {"city", "KL"}, {"blank", ""}, {"spaces", "  "},
                                        {"loop", "{{city}}"}, {"First_Name", "ANN"}});
  const struct {
    const char* text;
    const char* rendered;
    bool missing;
  } cases[] = {
      {"Hi {{first_name}}", "Hi Ann", false},
      {"Hi {{ first_name\t}}", "Hi Ann", false},
      {"Hi {{First_Name}}", "Hi ANN", false},
      {"Hi {{nobody}}!", "Hi !", true},
      {"Hi {{blank}}.", "Hi .", true},
      {"Hi {{spaces}}.", "Hi   .", false},
      {"Hi {{first_name", "Hi {{first_name", false},
      {"Hi first_name}}", "Hi first_name}}", false},
      {"{{{name}}}", "}", true},
      {"{{loop}} in {{city}}", "KL in KL", false},
      {"{{city}}{{city}} and {{ city }}", "KLKL and KL", false},
      {"{{nobody}} then {{city}}", " then KL", true},
      {"", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Compares the whole RenderedText, so the text and the missing flag must both match;
    // SCOPED_TRACE names the template that failed.
    EXPECT_EQ(render_template_variables(c.text, names), (RenderedText{c.rendered, c.missing}));
  }
  // With no variables, both placeholders render empty and only the space between them is left.
  EXPECT_EQ(render_template_variables("{{a}} {{b}}", AudienceVariables{}), (RenderedText{" ", true}));
}

}  // namespace
}  // namespace lumapost::campaigns
