/*
 * Builds the error texts the JSON decoder returns: each fault function joins fixed words with a
 * description of the offending value. describe_unexpected names the value's kind and, unless
 * secret is set, its contents. Strings are quoted through quoted_text. echoed cuts long strings
 * and variant names to kEchoedCodePoints code points and appends "...". No state is shared between
 * calls.
 */
#include "infrastructure/json/decode_fault.h"

#include <initializer_list>

#include "infrastructure/json/json_writer.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::json {
namespace {

// Stands in for a secret number or string; it is backticked or quoted like the value it hides, so
// the fault keeps its usual shape.
constexpr std::string_view kRedacted = "[redacted]";

// Joins the parts in one buffer (also keeps GCC 12's -Wrestrict false positive on chained
// std::string operator+ away).
std::string concat(std::initializer_list<std::string_view> parts) {
  // Appending each part to one string avoids the temporaries that a chain of operator+ would
  // build.
  std::string out;
  for (auto p : parts) out.append(p);
  return out;
}

std::string backticked(std::string_view text) { return concat({"`", text, "`"}); }

// At most kEchoedCodePoints of `text`, cut at a character boundary, and whether it was cut.
std::string_view echoed_prefix(std::string_view text, bool& cut) {
  // The cut is detected by length alone: a kept view shorter than the input means text was
  // dropped.
  const std::string_view kept = first_code_points(text, kEchoedCodePoints);
  cut = kept.size() < text.size();
  return kept;
}

// The offending text as the fault quotes it: whole when short, else its prefix and "...".
std::string echoed(std::string_view text, std::string (*quote)(std::string_view)) {
  bool cut = false;
  std::string out = quote(echoed_prefix(text, cut));
  // The "..." goes outside the quotes or backticks, giving "xxxx"... and not "xxxx...".
  if (cut) out += "...";
  return out;
}

}  // namespace

std::string quoted_text(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out += "\\u{";
          if (c >= 0x10) out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 0xF]);
          out += "}";
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out += "\"";
  return out;
}

std::string describe_unexpected(const Value& value, bool secret) {
  switch (value.type()) {
    case Value::value_t::null: return "null";
    // Booleans are echoed even when secret is set; only numbers and strings are redacted.
    case Value::value_t::boolean: return concat({"boolean ", backticked(value.get<bool>() ? "true" : "false")});
    case Value::value_t::number_integer:
      return concat({"integer ", backticked(secret ? std::string(kRedacted) : std::to_string(value.get<std::int64_t>()))});
    case Value::value_t::number_unsigned:
      return concat(
          {"integer ", backticked(secret ? std::string(kRedacted) : std::to_string(value.get<std::uint64_t>()))});
    // A float is formatted by the JSON writer's double routine, so the echo matches how the
    // program writes numbers.
    case Value::value_t::number_float: {
      std::string number;
      if (secret) {
        number = kRedacted;
      } else {
        append_json_double(number, value.get<double>());
      }
      return concat({"floating point ", backticked(number)});
    }
    case Value::value_t::string:
      return concat(
          {"string ", secret ? quoted_text(kRedacted) : echoed(value.get_ref<const std::string&>(), &quoted_text)});
    // Arrays, objects and binary values are named by kind only and never echoed, so they need no
    // redaction.
    case Value::value_t::array: return "sequence";
    case Value::value_t::object: return "map";
    case Value::value_t::binary: return "byte array";
    case Value::value_t::discarded: break;
  }
  // A discarded value falls through to this text.
  return "invalid JSON";
}

std::unexpected<std::string> invalid_type(const Value& value, std::string_view expected, bool secret) {
  return std::unexpected(concat({"invalid type: ", describe_unexpected(value, secret), ", expected ", expected}));
}

// Shares its wording with invalid_value_text, which takes a description already written, for
// faults where no single Value fits it, such as an enumeration object with the wrong member count.
std::unexpected<std::string> invalid_value(const Value& value, std::string_view expected, bool secret) {
  return invalid_value_text(describe_unexpected(value, secret), expected);
}

std::unexpected<std::string> invalid_value_text(std::string_view unexpected, std::string_view expected) {
  return std::unexpected(concat({"invalid value: ", unexpected, ", expected ", expected}));
}

std::unexpected<std::string> invalid_length(std::size_t length, std::string_view expected) {
  return std::unexpected(concat({"invalid length ", std::to_string(length), ", expected ", expected}));
}

std::unexpected<std::string> missing_field(std::string_view name) {
  return std::unexpected(concat({"missing field ", backticked(name)}));
}

std::unexpected<std::string> duplicate_field(std::string_view name) {
  return std::unexpected(concat({"duplicate field ", backticked(name)}));
}

std::unexpected<std::string> unknown_variant(std::string_view variant, std::span<const std::string_view> names) {
  std::string expected;
  // The expected part is phrased by count: no variants, one name, "a or b", or "one of a, b, c".
  // The offending name is backticked without redaction and cut like any long text.
  if (names.empty()) {
    expected = "there are no variants";
  } else if (names.size() == 1) {
    expected = backticked(names[0]);
  } else if (names.size() == 2) {
    expected = concat({backticked(names[0]), " or ", backticked(names[1])});
  } else {
    expected = "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i > 0) expected += ", ";
      expected += backticked(names[i]);
    }
  }
  return std::unexpected(concat({"unknown variant ", echoed(variant, &backticked), ", expected ", expected}));
}

std::string struct_with_elements(std::string_view record, std::size_t count) {
  // The singular "element" is used only for a count of exactly one, so zero reads "0 elements".
  return concat({"struct ", record, " with ", std::to_string(count), count == 1 ? " element" : " elements"});
}

}  // namespace lumapost::json
