// Pull readers: walk one JSON value step by step, so a typed reader can judge each member as it
// meets it and stop at the first fault. Both readers offer the same calls, so one typed reader
// (a template over the reader) serves stored text and command arguments alike.
//
//   reader.peek()          the kind of the value at hand; consumes only white space
//   reader.read_scalar()   that value when it is null, a boolean, a number or a string
//   reader.begin_object()  enters the object at hand; then next_member(name) until it is false,
//                          each true leaving the member's value at hand
//   reader.begin_array()   enters the array at hand; then next_element() until it is false, or
//                          end_array() once as many elements as wanted were read
//   reader.skip_value()    passes over the value at hand, whatever it is
//
// A call that fails leaves the reader where the fault was found; use it no further.
//
// TextPullReader reads stored text in one pass, strictly: white space is space, tab, line feed
// and carriage return; syntax faults and the end check use the reader's own words ("EOF while
// parsing a value", "expected `,` or `}`", "trailing characters", ...), and position_suffix()
// names where reading stopped (" at line 1 column 7"). It does not itself refuse a repeated
// member: the typed reader knows which names it has met.
//
// TreePullReader walks a parsed command argument (members in byte order of their names, each
// name once). Only end_array() can fail, when elements are left over; its message depends on
// how the argument reached the typed reader (LengthFault).
//
// Thread-safety: one reader per thread; the text or tree must outlive the reader.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infrastructure/json/decode_fault.h"
#include "infrastructure/json/json_reader.h"

namespace lumapost::json {

enum class ValueKind { kNull, kBoolean, kNumber, kString, kArray, kObject };

// Nesting deeper than this fails with "recursion limit exceeded" (the outer value is level 1).
inline constexpr std::size_t kMaxPullDepth = 128;

class TextPullReader {
 public:
  // `max_depth`: the deepest level read; one level more fails.
  explicit TextPullReader(std::string_view text, std::size_t max_depth = kMaxPullDepth)
      : text_(text), max_depth_(max_depth) {}

  [[nodiscard]] std::expected<ValueKind, std::string> peek();
  // Strings with their escapes decoded; integers as unsigned when not negative, signed when
  // negative, floating when written with a fraction or exponent or beyond 64 bits. For an
  // array or an object: an empty one of that kind, consuming nothing (enough to name it in a
  // fault). The same holds for TreePullReader.
  [[nodiscard]] std::expected<Value, std::string> read_scalar();
  // The string at hand, as read_scalar() gives it, without a Value in between.
  // REQUIRES: peek() gave kString.
  [[nodiscard]] std::expected<std::string, std::string> read_text() { return read_string(); }
  [[nodiscard]] DecodeStatus begin_object();
  [[nodiscard]] std::expected<bool, std::string> next_member(std::string& name);
  [[nodiscard]] DecodeStatus begin_array();
  [[nodiscard]] std::expected<bool, std::string> next_element();
  // Closes the array at hand: "trailing characters" when another element follows ("trailing
  // comma" when only a comma stands before the bracket).
  [[nodiscard]] DecodeStatus end_array();
  [[nodiscard]] DecodeStatus skip_value();
  // Succeeds when nothing but white space is left; "trailing characters" otherwise.
  [[nodiscard]] DecodeStatus finish();

  // " at line L column C" (both from 1, C in bytes): the byte a syntax fault was found at, or
  // the last byte read when the typed reader refused what it read (0 before the first).
  std::string position_suffix() const;

 private:
  struct Open {
    bool first = true;  // no element or member read yet
  };

  int at_hand();          // skips white space; the byte then at hand, or -1 at the end
  int next_byte() const;  // the byte at hand with no white space skipped, or -1
  void take() { ++pos_; }
  std::unexpected<std::string> fail(std::string_view message);  // marks the byte at hand
  [[nodiscard]] std::expected<std::string, std::string> read_string();
  [[nodiscard]] DecodeStatus read_escape(std::string& out);
  [[nodiscard]] DecodeStatus read_utf8(std::string& out);
  [[nodiscard]] std::expected<Value, std::string> read_number();
  [[nodiscard]] DecodeStatus read_word(std::string_view word);
  [[nodiscard]] DecodeStatus enter();

  std::string_view text_;
  std::size_t max_depth_;
  std::size_t pos_ = 0;                    // bytes consumed
  std::optional<std::size_t> fault_end_;  // one past the byte a syntax fault was found at
  std::vector<Open> open_;
};

class TreePullReader {
 public:
  // The over-long positional array: "invalid length 6, expected fewer elements in array" for a
  // command argument; "invalid length 6, expected 5 elements in sequence" for members set aside
  // from a larger object (the finalize input holds the draft's members beside its own).
  enum class LengthFault { kCommandArgument, kSetAside };

  TreePullReader(const Value& root, LengthFault length_fault) : at_hand_(&root), length_fault_(length_fault) {}

  [[nodiscard]] std::expected<ValueKind, std::string> peek();
  [[nodiscard]] std::expected<Value, std::string> read_scalar();
  [[nodiscard]] DecodeStatus begin_object() { return enter(); }
  [[nodiscard]] std::expected<bool, std::string> next_member(std::string& name);
  [[nodiscard]] DecodeStatus begin_array() { return enter(); }
  [[nodiscard]] std::expected<bool, std::string> next_element();
  [[nodiscard]] DecodeStatus end_array();
  [[nodiscard]] DecodeStatus skip_value() { return {}; }

 private:
  struct Open {
    const Value* container;
    Value::const_iterator next;
    std::size_t taken = 0;
  };

  DecodeStatus enter();

  const Value* at_hand_;
  LengthFault length_fault_;
  std::vector<Open> open_;
};

}  // namespace lumapost::json
