#include "infrastructure/json/json_writer.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace lumapost::json {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The bytes of a well-formed UTF-8 sequence starting with `lead`: how many follow it and the
// range the first of them must fall in (the others are 80..BF). None for a byte that cannot lead.
struct Sequence {
  std::size_t continuations = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
};

std::optional<Sequence> sequence_after(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return Sequence{1};
  if (lead == 0xE0) return Sequence{2, 0xA0, 0xBF};
  if (lead == 0xED) return Sequence{2, 0x80, 0x9F};  // no surrogates
  if (lead >= 0xE1 && lead <= 0xEF) return Sequence{2};
  if (lead == 0xF0) return Sequence{3, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return Sequence{3};
  if (lead == 0xF4) return Sequence{3, 0x80, 0x8F};  // nothing past U+10FFFF
  return std::nullopt;
}

// Copies the sequence starting at `text[at]` when it is well formed, or writes one U+FFFD for
// its longest well-formed start (at least the lead byte). Returns the bytes consumed.
std::size_t append_multibyte(std::string& out, std::string_view text, std::size_t at) {
  const auto sequence = sequence_after(static_cast<unsigned char>(text[at]));
  if (!sequence) {
    out += kReplacement;
    return 1;
  }
  for (std::size_t k = 1; k <= sequence->continuations; ++k) {
    const bool inside = at + k < text.size();
    const auto c = inside ? static_cast<unsigned char>(text[at + k]) : 0;
    const unsigned char low = k == 1 ? sequence->low : 0x80;
    const unsigned char high = k == 1 ? sequence->high : 0xBF;
    if (!inside || c < low || c > high) {
      out += kReplacement;
      return k;
    }
  }
  out.append(text.substr(at, sequence->continuations + 1));
  return sequence->continuations + 1;
}

// Printable ASCII other than the quotation mark and the backslash is written as it stands.
bool needs_no_escape(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x20 && u < 0x80 && u != '"' && u != '\\';
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (std::size_t i = 0; i < text.size();) {
    // Most texts are such characters throughout: each run of them is copied at once.
    std::size_t plain_end = i;
    while (plain_end < text.size() && needs_no_escape(text[plain_end])) ++plain_end;
    out.append(text, i, plain_end - i);
    i = plain_end;
    if (i == text.size()) break;
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      i += append_multibyte(out, text, i);
      continue;
    }
    ++i;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:  // the other control characters
        out += "\\u00";
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0xF]);
    }
  }
  out.push_back('"');
}

void append_json_double(std::string& out, double number) {
  if (!std::isfinite(number)) {
    out += "null";
    return;
  }
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
  std::string_view digits(buffer, static_cast<std::size_t>(end - buffer));
  if (auto e = digits.find('e'); e != std::string_view::npos) {
    // "1e+21" is written "1e21" and "1e-07" "1e-7": no plus sign, no leading zeros.
    out.append(digits.substr(0, e + 1));
    std::string_view exponent = digits.substr(e + 1);
    if (!exponent.empty() && exponent.front() == '+') exponent.remove_prefix(1);
    if (!exponent.empty() && exponent.front() == '-') {
      out.push_back('-');
      exponent.remove_prefix(1);
    }
    while (exponent.size() > 1 && exponent.front() == '0') exponent.remove_prefix(1);
    out.append(exponent);
    return;
  }
  out.append(digits);
  if (digits.find('.') == std::string_view::npos) out += ".0";
}

void JsonWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!first_.empty()) {
    if (!first_.back()) out_.push_back(',');
    first_.back() = false;
  }
}

JsonWriter& JsonWriter::open(char bracket) {
  before_value();
  out_.push_back(bracket);
  first_.push_back(true);
  return *this;
}

JsonWriter& JsonWriter::close(char bracket) {
  out_.push_back(bracket);
  first_.pop_back();
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  before_value();
  append_json_string(out_, name);
  out_.push_back(':');
  after_key_ = true;
  return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
  before_value();
  append_json_string(out_, text);
  return *this;
}

JsonWriter& JsonWriter::value(bool flag) {
  before_value();
  out_ += flag ? "true" : "false";
  return *this;
}

template <typename Integer>
JsonWriter& JsonWriter::integer(Integer number) {
  before_value();
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
  out_.append(buffer, end);
  return *this;
}

JsonWriter& JsonWriter::value(std::int64_t number) { return integer(number); }
JsonWriter& JsonWriter::value(std::uint64_t number) { return integer(number); }

JsonWriter& JsonWriter::value(double number) {
  before_value();
  append_json_double(out_, number);
  return *this;
}

JsonWriter& JsonWriter::null() {
  before_value();
  out_ += "null";
  return *this;
}

JsonWriter& JsonWriter::raw(std::string_view json_text) {
  before_value();
  out_.append(json_text);
  return *this;
}

}  // namespace lumapost::json
