/*
 * Parses JSON text in place, one token at a time, as a decoder pulls it. `peek` names the next
 * value's kind without consuming it, and `read_scalar` reads a leaf. Containers are opened with
 * `begin_object`/`begin_array`, then walked with `next_member`/`next_element` until they return
 * false; `end_array` lets a caller stop an array early. `skip_value` drops a whole value, and
 * `finish` allows only whitespace after the top value. Shared state is `pos_` into `text_`, the
 * `open_` stack of open containers with their `first` flags, and `fault_end_`, which marks where
 * the last failure happened so `position_suffix` can report it.
 */
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <system_error>

#include "infrastructure/json/pull_reader.h"

namespace lumapost::json {
namespace {

constexpr std::string_view kEofValue = "EOF while parsing a value";
constexpr std::string_view kEofString = "EOF while parsing a string";
constexpr std::string_view kInvalidNumber = "invalid number";
constexpr std::string_view kInvalidCodePoint = "invalid unicode code point";
constexpr std::string_view kLoneSurrogate = "lone leading surrogate in hex escape";
constexpr std::string_view kTrailingCharacters = "trailing characters";
constexpr std::string_view kTrailingComma = "trailing comma";

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Returns the digit's value from 0 to 15 or -1, e.g. 'B' gives 11; both cases of letter are
// accepted.
int hex_digit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes `cp` as one to four UTF-8 bytes by its size. For example 0xE9 becomes 0xC3 (0xC0 | 3)
// then 0xA9 (0x80 | 0x29).
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// The length of the well-formed UTF-8 sequence led by `lead` (a byte >= 0x80) given the byte
// after it, and the range that byte must fall in; 0 when `lead` leads none.
struct Utf8Lead {
  std::size_t length;
  unsigned char low;
  unsigned char high;
};
// Every continuation byte 0x80-0xBF, the leads 0xC0 and 0xC1, and every byte above 0xF4 fall
// through to length 0.
Utf8Lead utf8_lead(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};  // no surrogates
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

// Bytes are returned as unsigned values, so bytes 0x80 and above never collide with the -1 end
// marker.
int TextPullReader::next_byte() const {
  if (pos_ >= text_.size()) return -1;
  return static_cast<unsigned char>(text_[pos_]);
}

// Marks the fault one byte past the offending byte, clamped to the text's size when the text has
// ended, so `position_suffix` points at that byte.
std::unexpected<std::string> TextPullReader::fail(std::string_view message) {
  fault_end_ = std::min(pos_ + 1, text_.size());
  return std::unexpected(std::string(message));
}

// Skips only the four JSON whitespace bytes and leaves the next byte unconsumed.
int TextPullReader::at_hand() {
  for (;;) {
    const int c = next_byte();
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return c;
    take();
  }
}

// Classifies by the first byte alone. The words after 'n', 't' and 'f' are checked only when read,
// so "nope" peeks as null and fails later in `read_word`.
std::expected<ValueKind, std::string> TextPullReader::peek() {
  const int c = at_hand();
  switch (c) {
    case -1: return fail(kEofValue);
    case '{': return ValueKind::kObject;
    case '[': return ValueKind::kArray;
    case '"': return ValueKind::kString;
    case 'n': return ValueKind::kNull;
    case 't':
    case 'f': return ValueKind::kBoolean;
    default:
      if (c == '-' || is_digit(c)) return ValueKind::kNumber;
      return fail("expected value");
  }
}

// For a container this returns an empty object or array and leaves its bracket unconsumed, so the
// caller still has to open or skip it.
std::expected<Value, std::string> TextPullReader::read_scalar() {
  auto kind = peek();
  if (!kind) return std::unexpected(std::move(kind).error());
  switch (*kind) {
    case ValueKind::kObject: return Value::object();
    case ValueKind::kArray: return Value::array();
    case ValueKind::kNull:
      if (auto st = read_word("null"); !st) return std::unexpected(std::move(st).error());
      return Value(nullptr);
    case ValueKind::kBoolean: {
      // `peek` left `pos_` on the value's first byte, so this index is in range.
      const bool flag = text_[pos_] == 't';
      if (auto st = read_word(flag ? "true" : "false"); !st) return std::unexpected(std::move(st).error());
      return Value(flag);
    }
    case ValueKind::kString: {
      auto text = read_string();
      if (!text) return std::unexpected(std::move(text).error());
      return Value(std::move(*text));
    }
    case ValueKind::kNumber: return read_number();
  }
  return fail("expected value");
}

// Consumes each matching byte in turn: "tru" at the end of the text fails as EOF, while "trux"
// fails as a wrong identifier.
DecodeStatus TextPullReader::read_word(std::string_view word) {
  for (const char expected : word) {
    const int c = next_byte();
    if (c == -1) return fail(kEofValue);
    if (c != static_cast<unsigned char>(expected)) return fail("expected ident");
    take();
  }
  return {};
}

// Must be called with `pos_` on the opening quote.
std::expected<std::string, std::string> TextPullReader::read_string() {
  take();  // the opening quote
  std::string out;
  for (;;) {
    // A run of printable ASCII other than '"' and '\\' is copied at once: most texts are
    // nothing else.
    std::size_t plain_end = pos_;
    while (plain_end < text_.size()) {
      const auto b = static_cast<unsigned char>(text_[plain_end]);
      if (b < 0x20 || b >= 0x80 || b == '"' || b == '\\') break;
      ++plain_end;
    }
    out.append(text_.substr(pos_, plain_end - pos_));
    pos_ = plain_end;
    // The run stopped at a quote, a backslash, a control byte, a non-ASCII byte or the end of the
    // text.
    const int c = next_byte();
    if (c == -1) return fail(kEofString);
    if (c < 0x20) return fail("control character (\\u0000-\\u001F) found while parsing a string");
    // Non-ASCII bytes are checked as one whole sequence and copied unchanged.
    if (c >= 0x80) {
      if (auto st = read_utf8(out); !st) return std::unexpected(std::move(st).error());
      continue;
    }
    take();
    if (c == '"') return out;
    if (c != '\\') {
      out.push_back(static_cast<char>(c));
    } else if (auto st = read_escape(out); !st) {
      return std::unexpected(std::move(st).error());
    }
  }
}

// Stored text is ours, but a damaged column must not turn into a damaged text.
DecodeStatus TextPullReader::read_utf8(std::string& out) {
  // The first continuation byte uses the lead's own range and later ones 0x80-0xBF. For example E0
  // 80 80 fails because 0x80 is below 0xA0, which rejects the overlong form.
  const Utf8Lead lead = utf8_lead(static_cast<unsigned char>(next_byte()));
  if (lead.length == 0) return fail(kInvalidCodePoint);
  out.push_back(text_[pos_]);
  take();
  for (std::size_t i = 1; i < lead.length; ++i) {
    const int next = next_byte();
    if (next == -1) return fail(kEofString);
    const int low = i == 1 ? lead.low : 0x80;
    const int high = i == 1 ? lead.high : 0xBF;
    if (next < low || next > high) return fail(kInvalidCodePoint);
    out.push_back(static_cast<char>(next));
    take();
  }
  return {};
}

// Called with the backslash already consumed.
DecodeStatus TextPullReader::read_escape(std::string& out) {
  const int c = next_byte();
  if (c == -1) return fail(kEofString);
  // The escape letter is checked before it is taken, so the fault position lands on the bad
  // letter.
  if (c != '"' && c != '\\' && c != '/' && c != 'b' && c != 'f' && c != 'n' && c != 'r' && c != 't' && c != 'u') {
    return fail("invalid escape");
  }
  take();
  switch (c) {
    case '"': out.push_back('"'); return {};
    case '\\': out.push_back('\\'); return {};
    case '/': out.push_back('/'); return {};
    case 'b': out.push_back('\b'); return {};
    case 'f': out.push_back('\f'); return {};
    case 'n': out.push_back('\n'); return {};
    case 'r': out.push_back('\r'); return {};
    case 't': out.push_back('\t'); return {};
    default: break;  // 'u'
  }
  // Reads exactly four hex digits into one 16-bit unit, e.g. "00e9" gives 0xE9; a short or non-hex
  // run fails.
  auto hex4 = [this]() -> std::expected<std::uint32_t, std::string> {
    std::uint32_t unit = 0;
    for (int i = 0; i < 4; ++i) {
      const int c = next_byte();
      if (c == -1) return fail(kEofString);
      const int digit = hex_digit(c);
      if (digit < 0) return fail("invalid escape");
      take();
      unit = unit * 16 + static_cast<std::uint32_t>(digit);
    }
    return unit;
  };
  auto unit = hex4();
  if (!unit) return std::unexpected(std::move(unit).error());
  std::uint32_t cp = *unit;
  if (cp >= 0xDC00 && cp <= 0xDFFF) return fail(kLoneSurrogate);
  if (cp >= 0xD800 && cp <= 0xDBFF) {
    if (next_byte() != '\\') return fail(kLoneSurrogate);
    take();
    if (next_byte() != 'u') return fail(kLoneSurrogate);
    take();
    auto low = hex4();
    if (!low) return std::unexpected(std::move(low).error());
    if (*low < 0xDC00 || *low > 0xDFFF) return fail(kLoneSurrogate);
    // For example D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is written
    // as four bytes.
    cp = 0x10000 + ((cp - 0xD800) << 10) + (*low - 0xDC00);
  }
  append_utf8(out, cp);
  return {};
}

// Checks the lexeme against the JSON number grammar first, then converts the span it covers.
std::expected<Value, std::string> TextPullReader::read_number() {
  const std::size_t start = pos_;
  const bool negative = next_byte() == '-';
  if (negative) take();
  auto digits = [this]() {
    while (is_digit(next_byte())) take();
  };
  // At least one digit must follow: a sign, a point or an exponent mark alone is no number.
  auto require_digit = [this]() -> DecodeStatus {
    const int c = next_byte();
    if (c == -1) return fail(kEofValue);
    if (!is_digit(c)) return fail(kInvalidNumber);
    return {};
  };
  if (auto st = require_digit(); !st) return std::unexpected(std::move(st).error());
  // A leading zero stands alone: "0" and "0.5" pass, but "01" fails.
  if (next_byte() == '0') {
    take();
    if (is_digit(next_byte())) return fail(kInvalidNumber);
  } else {
    digits();
  }
  bool integral = true;
  if (next_byte() == '.') {
    integral = false;
    take();
    if (auto st = require_digit(); !st) return std::unexpected(std::move(st).error());
    digits();
  }
  if (const int c = next_byte(); c == 'e' || c == 'E') {
    integral = false;
    take();
    if (const int sign = next_byte(); sign == '+' || sign == '-') take();
    if (auto st = require_digit(); !st) return std::unexpected(std::move(st).error());
    digits();
  }
  const std::string_view lexeme = text_.substr(start, pos_ - start);
  const char* first = lexeme.data();
  const char* last = lexeme.data() + lexeme.size();
  // Numbers with no point or exponent become int64 when negative and uint64 otherwise. If
  // `from_chars` overflows, as with 18446744073709551616, the number falls through to double;
  // "1.0" is always a double.
  if (integral) {
    if (negative) {
      std::int64_t n = 0;
      if (auto [end, ec] = std::from_chars(first, last, n); ec == std::errc() && end == last) return Value(n);
    } else {
      std::uint64_t n = 0;
      if (auto [end, ec] = std::from_chars(first, last, n); ec == std::errc() && end == last) return Value(n);
    }
  }
  double number = 0;
  auto [end, ec] = std::from_chars(first, last, number);
  // A double overflow such as 1e400 gets its own message.
  if (ec == std::errc::result_out_of_range) return fail("number out of range");
  if (ec != std::errc() || end != last) return fail(kInvalidNumber);
  return Value(number);
}

// Depth is checked before the bracket is taken, so with `max_depth_` N the container that would be
// the (N+1)th open one fails.
DecodeStatus TextPullReader::enter() {
  if (open_.size() >= max_depth_) return fail("recursion limit exceeded");
  take();  // the opening bracket
  open_.push_back({});
  return {};
}

DecodeStatus TextPullReader::begin_object() {
  if (at_hand() != '{') return fail("expected value");
  return enter();
}

DecodeStatus TextPullReader::begin_array() {
  if (at_hand() != '[') return fail("expected value");
  return enter();
}

// Returns true with `name` set and `pos_` past the colon, ready for the member's value. Returns
// false after taking '}' and popping the container.
std::expected<bool, std::string> TextPullReader::next_member(std::string& name) {
  int c = at_hand();
  if (c == -1) return fail("EOF while parsing an object");
  if (c == '}') {
    take();
    open_.pop_back();
    return false;
  }
  // While `first` is set no comma is wanted. After the first member each one needs a leading
  // comma.
  if (!open_.back().first) {
    if (c != ',') return fail("expected `,` or `}`");
    take();
    c = at_hand();
    if (c == -1) return fail(kEofValue);
    // Rejects input such as {"a":1,}.
    if (c == '}') return fail(kTrailingComma);
  }
  if (c != '"') return fail("key must be a string");
  // Cleared before the key is read, so every later member must start with a comma.
  open_.back().first = false;
  auto key = read_string();
  if (!key) return std::unexpected(std::move(key).error());
  name = std::move(*key);
  c = at_hand();
  if (c == -1) return fail("EOF while parsing an object");
  if (c != ':') return fail("expected `:`");
  take();
  return true;
}

// Leaves the element itself unconsumed; the caller must read or skip it before asking again.
std::expected<bool, std::string> TextPullReader::next_element() {
  const int c = at_hand();
  if (c == -1) return fail("EOF while parsing a list");
  if (c == ']') {
    take();
    open_.pop_back();
    return false;
  }
  if (!open_.back().first) {
    if (c != ',') return fail("expected `,` or `]`");
    take();
    if (at_hand() == ']') return fail(kTrailingComma);
  }
  open_.back().first = false;
  return true;
}

// Succeeds only if the array closes here. With [1,2] closed after one element the comma is taken
// and '2' gives trailing characters, while [1,] gives trailing comma.
DecodeStatus TextPullReader::end_array() {
  const int c = at_hand();
  if (c == -1) return fail("EOF while parsing a list");
  if (c == ']') {
    take();
    open_.pop_back();
    return {};
  }
  if (c == ',') {
    take();
    if (at_hand() == ']') return fail(kTrailingComma);
  }
  return fail(kTrailingCharacters);
}

// Recursion follows nesting, so it is bounded by the depth limit that `enter` enforces.
DecodeStatus TextPullReader::skip_value() {
  auto kind = peek();
  if (!kind) return std::unexpected(std::move(kind).error());
  if (*kind == ValueKind::kObject) {
    if (auto st = begin_object(); !st) return st;
    std::string name;
    for (;;) {
      auto more = next_member(name);
      if (!more) return std::unexpected(std::move(more).error());
      if (!*more) return {};
      if (auto st = skip_value(); !st) return st;
    }
  }
  if (*kind == ValueKind::kArray) {
    if (auto st = begin_array(); !st) return st;
    for (;;) {
      auto more = next_element();
      if (!more) return std::unexpected(std::move(more).error());
      if (!*more) return {};
      if (auto st = skip_value(); !st) return st;
    }
  }
  auto scalar = read_scalar();
  if (!scalar) return std::unexpected(std::move(scalar).error());
  return {};
}

DecodeStatus TextPullReader::finish() {
  if (at_hand() != -1) return fail(kTrailingCharacters);
  return {};
}

std::string TextPullReader::position_suffix() const {
  const std::size_t end = fault_end_.value_or(pos_);
  const std::string_view read = text_.substr(0, end);
  const auto line = 1 + std::count(read.begin(), read.end(), '\n');
  const std::size_t newline = read.rfind('\n');
  const std::size_t line_start = newline == std::string_view::npos ? 0 : newline + 1;
  return " at line " + std::to_string(line) + " column " + std::to_string(end - line_start);
}

}  // namespace lumapost::json
