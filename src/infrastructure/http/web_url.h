// The authority of a web address read by the WHATWG URL rules that browsers follow, for the
// special schemes with a network host (http, https, ws, wss, ftp). libcurl's parser (url.h)
// reads backslashes, tabs and userinfo differently, so checks that must agree with a browser
// on what counts as a link use this one.
//
// What it reads: leading and trailing C0 controls and spaces are stripped and every tab, LF
// and CR removed; the scheme is lower-cased; any run of "/" or "\" after "scheme:" is taken as
// the "//"; the authority ends at "/", "\", "?" or "#"; userinfo up to the last "@" is skipped;
// the host is an IPv6 address in brackets, an IPv4 address (decimal, octal or hex parts), or a
// domain (percent-decoded, mapped to ASCII by UTS #46 without hyphen or length checks, free of
// forbidden code points); the port is digits up to 65535, or empty. The path, query and
// fragment never fail for these schemes and are not read.
//
// Thread-safety: pure function.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumapost {

struct WebUrlAuthority {
  std::string scheme;  // lower-case
  std::string host;    // serialised: lower-case ASCII domain, dotted IPv4, or [IPv6] as written
  std::optional<int> port;  // absent when not given or empty
};

// The authority of `text`, or nullopt when the text is no absolute URL of those schemes.
[[nodiscard]] std::optional<WebUrlAuthority> parse_web_url_authority(std::string_view text);

}  // namespace lumapost
