// Which texts are web links: the case table agrees with a browser's URL parser (checked
// against Node's built-in URL, which follows the WHATWG rules), through the templates' button
// check and through the authority parser itself.
#include "infrastructure/http/web_url.h"

#include <gtest/gtest.h>

#include <string_view>

#include "application/templates/meta_template_config.h"

namespace lumapost {
namespace {

using namespace std::string_view_literals;

struct LinkCase {
  std::string_view text;
  bool is_link;  // an http or https URL with a host, and no "{{"
};

// Expected values as `new URL(text.trim())` gives them in Node.
const LinkCase kCases[] = {
    {"https://example.com"sv, true},
    {"http://example.com/a?b#c"sv, true},
    {"HTTPS://EXAMPLE.com"sv, true},
    {"  https://example.com  "sv, true},
    {"https:\\\\example.com\\path"sv, true},
    {"https:/example.com"sv, true},
    {"https:example.com"sv, true},
    {"https:///example.com"sv, true},
    {"ht\ttps://exa\nmple.com"sv, true},
    {"https://exa mple.com"sv, false},
    {"https://user:pass@example.com"sv, true},
    {"https://@example.com"sv, true},
    {"https://user@"sv, false},
    {"https://a@b@example.com"sv, true},
    {"https://example.com:443"sv, true},
    {"https://example.com:"sv, true},
    {"https://example.com:65535"sv, true},
    {"https://example.com:65536"sv, false},
    {"https://example.com:8a"sv, false},
    {"https://[::1]/"sv, true},
    {"https://[::1]:8080"sv, true},
    {"https://[::1"sv, false},
    {"https://[1:2:3:4:5:6:7:8:9]"sv, false},
    {"https://[::ffff:192.168.0.1]"sv, true},
    {"https://[1::2::3]"sv, false},
    {"https://"sv, false},
    {"https:///"sv, false},
    {"https://?x"sv, false},
    {"https://#"sv, false},
    {"https://:80"sv, false},
    {"https://192.168.0.1"sv, true},
    {"https://256.0.0.1"sv, false},
    {"https://0x7f.1"sv, true},
    {"https://1.2.3.4.5"sv, false},
    {"https://example.com."sv, true},
    {"https://a..b"sv, true},
    {"https://exa%41mple.com"sv, true},
    {"https://exa%2Fmple.com"sv, false},
    {"https://bücher.de"sv, true},
    {"https://xn--bcher-kva.de"sv, true},
    {"https://a<b.com"sv, false},
    {"https://a^b"sv, false},
    {"https://a|b"sv, false},
    {"https://a%b"sv, false},
    {"https://ex_ample.com"sv, true},
    {"ftp://example.com"sv, false},
    {"mailto:a@b.com"sv, false},
    {"example.com"sv, false},
    {"//example.com"sv, false},
    {"https://{{x}}"sv, false},
    {"https://example.com/{{path}}"sv, false},
    {"javascript:alert(1)"sv, false},
    {"1https://x"sv, false},
    {"\x00""https://x\x1f"""sv, true},
    {"https://\u00adexample.com"sv, true},
    {"https://xn--a.com"sv, false},
    {"https://-a-.com"sv, true},
    {"https://a.b.c.1"sv, false},
    {"https://a.0x"sv, false},
    {"https://1.2.3.0x100"sv, false},
};

TEST(WebUrl, AgreesWithTheWhatwgParserOnTheCaseTable) {
  for (const LinkCase& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(templates::classify_meta_button_url(c.text), c.is_link);
  }
}

TEST(WebUrl, ReadsSchemeHostAndPort) {
  const auto url = parse_web_url_authority(" HTTPS:\\\\User@B\u00fccher.DE:8080\\x ");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme, "https");
  EXPECT_EQ(url->host, "xn--bcher-kva.de");
  EXPECT_EQ(url->port, 8080);
  EXPECT_EQ(parse_web_url_authority("http://0x7f.1:")->host, "127.0.0.1");
  EXPECT_EQ(parse_web_url_authority("http://0x7f.1:")->port, std::nullopt);
  EXPECT_EQ(parse_web_url_authority("wss://[::1]:1")->host, "[::1]");
  EXPECT_FALSE(parse_web_url_authority("file:///etc/passwd"));
}

}  // namespace
}  // namespace lumapost
