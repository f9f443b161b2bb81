/*
 * Checks classify_meta_button_url against a table. The result is true only for http or https in
 * any letter case with a host, after trimming surrounding whitespace. Placeholders, inner spaces,
 * other schemes, relative paths and empty text give false.
 */
#include "application/templates/meta_template_config.h"

#include <gtest/gtest.h>

#include <string>

namespace lumapost::templates {
namespace {

struct UrlCase {
  const char* test_name;
  const char* text;
  bool web_address;

  // Makes gtest print only the case name.
  friend void PrintTo(const UrlCase& c, std::ostream* os) { *os << c.test_name; }
};

const UrlCase kUrlCases[] = {
    {"Https", "https://shop.example/orders?id=1", true},
    {"HttpTrimmed", " \t http://shop.example \n", true},
    {"SchemeInCapitals", "HTTPS://Shop.Example/A", true},
    {"OtherScheme", "ftp://shop.example/file", false},
    {"NoScheme", "shop.example/orders", false},
    {"NoHost", "https://", false},
    {"Relative", "/orders/1", false},
    {"Empty", "", false},
    {"Placeholder", "https://shop.example/{{1}}", false},
    {"SpaceInside", "https://shop example", false},
};

class ClassifyMetaButtonUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(ClassifyMetaButtonUrl, AcceptsOnlyAbsoluteWebAddressesWithAHost) {
  // The text is streamed so a failing row shows the exact address checked.
  EXPECT_EQ(classify_meta_button_url(GetParam().text), GetParam().web_address) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Table, ClassifyMetaButtonUrl, ::testing::ValuesIn(kUrlCases),
                         [](const auto& info) { return std::string(info.param.test_name); });

}  // namespace
}  // namespace lumapost::templates
