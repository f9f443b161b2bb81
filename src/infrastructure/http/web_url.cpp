/*
 * Reads only the scheme, host and port of an absolute URL, following the WHATWG parsing steps for
 * the network schemes and leaving the rest of the text unread. parse_web_url_authority strips the
 * input, checks the lower-cased scheme against kNetworkSchemes, cuts the authority out and splits
 * off the port. parse_host then chooses between two kinds of host. A bracketed IPv6 host is only
 * validated. Any other host is percent-decoded, mapped to ASCII by ICU's UTS #46 converter and
 * checked for forbidden code points; when its last label is numeric, it is rewritten as a dotted
 * IPv4 address. Every helper works only on its arguments, with no shared state.
 */
#include "infrastructure/http/web_url.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include <unicode/uidna.h>

#include "infrastructure/text/text_rules.h"

namespace lumapost {
namespace {

// Only these schemes yield an authority; any other scheme, compared after lower-casing, makes the
// parse return nullopt.
constexpr std::array<std::string_view, 5> kNetworkSchemes = {"http", "https", "ws", "wss", "ftp"};

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Valid only for a character that passed is_hex or is_digit; OR-ing 0x20 folds 'A'..'F' onto
// 'a'..'f', so 'B' gives 11.
int hex_value(char c) { return is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

std::string strip_and_remove_tabs(std::string_view text) {
  auto c0_or_space = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!text.empty() && c0_or_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && c0_or_space(text.back())) text.remove_suffix(1);
  std::string out;
  for (char c : text) {
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  }
  return out;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '%' not followed by two hex digits stays literal, so "%zz" passes through unchanged while
    // "%41" becomes "A".
    if (text[i] == '%' && i + 2 < text.size() && is_hex(text[i + 1]) && is_hex(text[i + 2])) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool is_forbidden_domain_code_point(unsigned char c) {
  // The host check runs on the decoded, mapped text, so a character that arrived percent-encoded
  // is tested as itself.
  static constexpr std::string_view kForbidden = " #%/:<>?@[\\]^|";
  return c <= 0x1f || c == 0x7f || kForbidden.find(static_cast<char>(c)) != std::string_view::npos;
}

// An IPv4 part: decimal, octal after "0", hex after "0x"; nullopt when not a number.
std::optional<std::uint64_t> ipv4_number(std::string_view part) {
  if (part.empty()) return std::nullopt;
  int radix = 10;
  // "0x1F" is read in base 16 as 31, "010" in base 8 as 8, and a lone "0" stays decimal; "0x"
  // alone leaves no digits and yields 0.
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    radix = 16;
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    radix = 8;
    part.remove_prefix(1);
  }
  std::uint64_t value = 0;
  for (char c : part) {
    const int digit = radix == 16 ? (is_hex(c) ? hex_value(c) : -1) : (is_digit(c) ? c - '0' : -1);
    if (digit < 0 || digit >= radix) return std::nullopt;
    value = value * radix + digit;
    if (value > 0xFFFFFFFFull * 256) value = 0xFFFFFFFFull * 256;  // saturate: already out of range
  }
  return value;
}

// Splits on every dot and keeps empty parts: "a..b." gives "a", "", "b", "".
std::vector<std::string_view> split_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t dot = text.find('.');
    parts.push_back(text.substr(0, dot));
    if (dot == std::string_view::npos) return parts;
    text.remove_prefix(dot + 1);
  }
}

bool ends_in_number(std::string_view domain) {
  std::vector<std::string_view> parts = split_dots(domain);
  // One trailing dot is ignored, so "10.0.0.1." still counts; a domain that is only empty parts
  // never does.
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  // An all-decimal label such as "09" counts as numeric although ipv4_number refuses it as octal,
  // so the host then fails in parse_ipv4 rather than passing as a domain.
  if (!last.empty() && std::ranges::all_of(last, is_digit)) return true;
  return ipv4_number(last).has_value();
}

std::optional<std::string> parse_ipv4(std::string_view domain) {
  std::vector<std::string_view> parts = split_dots(domain);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (std::string_view part : parts) {
    auto number = ipv4_number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  const std::uint64_t limit = 1ull << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return std::nullopt;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 255) + "." +
         std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
}

// The WHATWG IPv6 parser, reduced to its accept or refuse decision.
bool is_ipv6(std::string_view in) {
  std::array<std::uint16_t, 8> address{};
  std::size_t piece = 0;
  std::optional<std::size_t> compress;
  std::size_t p = 0;
  // Past the end this reads '\0', which no branch accepts as a digit, dot or colon, so lookahead
  // never indexes out of range.
  auto at = [&](std::size_t i) { return i < in.size() ? in[i] : '\0'; };
  // A leading colon is valid only as "::", which also marks where the compressed run of zero
  // pieces sits.
  if (at(p) == ':') {
    if (at(p + 1) != ':') return false;
    p += 2;
    compress = ++piece;
  }
  while (p < in.size()) {
    if (piece == 8) return false;
    if (at(p) == ':') {
      if (compress) return false;
      ++p;
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    // At most four hex digits form a piece; a fifth leaves p on a hex digit, which the separator
    // check below refuses.
    while (length < 4 && is_hex(at(p))) {
      value = value * 16 + hex_value(at(p));
      ++p;
      ++length;
    }
    // A dot after the digits starts an embedded IPv4 tail. p rewinds to the start of the piece and
    // the digits are reread as decimal; this needs two free pieces, so piece must be at most 6.
    if (at(p) == '.') {
      if (length == 0) return false;
      p -= length;
      if (piece > 6) return false;
      std::size_t seen = 0;
      while (p < in.size()) {
        std::optional<unsigned> ipv4_piece;
        if (seen > 0) {
          if (at(p) == '.' && seen < 4) {
            ++p;
          } else {
            return false;
          }
        }
        if (!is_digit(at(p))) return false;
        while (is_digit(at(p))) {
          const unsigned digit = at(p) - '0';
          if (!ipv4_piece) {
            ipv4_piece = digit;
          } else if (*ipv4_piece == 0) {
            return false;
          } else {
            ipv4_piece = *ipv4_piece * 10 + digit;
          }
          if (*ipv4_piece > 255) return false;
          ++p;
        }
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + *ipv4_piece);
        ++seen;
        // Two dotted parts fill one 16-bit piece, so four fill two; a tail of fewer than four
        // parts fails below.
        if (seen == 2 || seen == 4) ++piece;
      }
      if (seen != 4) return false;
      break;
    }
    // A colon must be followed by more text, so "::1:" fails on its last character.
    if (at(p) == ':') {
      ++p;
      if (p >= in.size()) return false;
    } else if (p < in.size()) {
      return false;
    }
    address[piece++] = static_cast<std::uint16_t>(value);
  }
  // Without "::" the address needs all eight pieces; with it, fewer pass.
  return compress.has_value() || piece == 8;
}

// UTS #46 to ASCII as the URL rules ask: no hyphen checks, no DNS length checks.
std::optional<std::string> domain_to_ascii(const std::string& domain) {
  UErrorCode status = U_ZERO_ERROR;
  UIDNA* idna = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII, &status);
  if (U_FAILURE(status)) return std::nullopt;
  // The first attempt uses four bytes per input byte plus slack. On U_BUFFER_OVERFLOW_ERROR the
  // call is repeated at the exact length ICU reported, after status and info are reset, because
  // ICU calls do nothing when the incoming status is already a failure.
  std::string out(domain.size() * 4 + 64, '\0');
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  auto convert = [&] {
    return uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<std::int32_t>(domain.size()), out.data(),
                                  static_cast<std::int32_t>(out.size()), &info, &status);
  };
  std::int32_t length = convert();
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    status = U_ZERO_ERROR;
    info = UIDNA_INFO_INITIALIZER;
    out.assign(static_cast<std::size_t>(length), '\0');
    length = convert();
  }
  uidna_close(idna);
  // Empty-label, length and hyphen errors are dropped; any other error bit, such as a bidi or
  // CONTEXTJ fault, refuses the domain.
  constexpr std::uint32_t kIgnored = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                     UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                     UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
  if (U_FAILURE(status) || (info.errors & ~kIgnored) != 0) return std::nullopt;
  out.resize(static_cast<std::size_t>(length));
  // An input that maps to an empty name fails the host.
  if (out.empty()) return std::nullopt;
  return out;
}

std::optional<std::string> parse_host(std::string_view input) {
  if (input.starts_with('[')) {
    // Only the inside of the brackets is checked, and a '[' without a closing ']' fails.
    if (!input.ends_with(']') || !is_ipv6(input.substr(1, input.size() - 2))) return std::nullopt;
    return std::string(input);
  }
  if (input.empty()) return std::nullopt;
  // Percent-decoding comes first, so encoded characters take part in the UTS #46 mapping and in
  // the forbidden-character check.
  auto ascii = domain_to_ascii(percent_decode(input));
  if (!ascii) return std::nullopt;
  if (std::ranges::any_of(*ascii, [](char c) { return is_forbidden_domain_code_point(static_cast<unsigned char>(c)); }))
    return std::nullopt;
  if (ends_in_number(*ascii)) return parse_ipv4(*ascii);
  return ascii;
}

}  // namespace

std::optional<WebUrlAuthority> parse_web_url_authority(std::string_view text) {
  const std::string input = strip_and_remove_tabs(text);
  const std::size_t colon = input.find(':');
  // A scheme needs at least one character before the colon and must start with a letter; text
  // without a colon is no absolute URL.
  if (colon == std::string::npos || colon == 0 || !is_alpha(input[0])) return std::nullopt;
  std::string scheme;
  for (char c : std::string_view(input).substr(0, colon)) {
    // Each scheme character must be a letter, digit, '+', '-' or '.'; lower-casing lets "HTTPS:"
    // match.
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    scheme += ascii_lowercase(c);
  }
  if (std::ranges::find(kNetworkSchemes, scheme) == kNetworkSchemes.end()) return std::nullopt;
  std::string_view rest = std::string_view(input).substr(colon + 1);
  while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
  std::string_view authority = rest.substr(0, rest.find_first_of("/\\?#"));
  // The last '@' ends the userinfo, so "a@b@host" yields the host "host".
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  // The port starts at the first ':' outside the brackets of an IPv6 host.
  std::string_view host = authority;
  std::optional<int> port;
  bool inside_brackets = false;
  for (std::size_t i = 0; i < authority.size(); ++i) {
    if (authority[i] == '[') inside_brackets = true;
    if (authority[i] == ']') inside_brackets = false;
    // Colons inside "[...]" belong to the IPv6 address; for "[::1]:8080" the split happens at
    // index 5.
    if (authority[i] != ':' || inside_brackets) continue;
    host = authority.substr(0, i);
    const std::string_view digits = authority.substr(i + 1);
    // A port with no host before it, as in ":80", fails, and so does port text with a non-digit;
    // an empty port after the colon is allowed and leaves the port absent.
    if (host.empty() || !std::ranges::all_of(digits, is_digit)) return std::nullopt;
    if (!digits.empty()) {
      long value = 0;
      for (char c : digits) {
        // The bound is checked after each digit, so a long digit run cannot overflow; leading
        // zeros are allowed, so "0080" gives 80.
        value = value * 10 + (c - '0');
        if (value > 65535) return std::nullopt;
      }
      port = static_cast<int>(value);
    }
    break;
  }
  auto parsed_host = parse_host(host);
  if (!parsed_host) return std::nullopt;
  return WebUrlAuthority{std::move(scheme), std::move(*parsed_host), port};
}

}  // namespace lumapost
