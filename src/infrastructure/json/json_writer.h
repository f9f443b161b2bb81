// JsonWriter: the one writer of JSON text for command results and error replies.
//
// Compact output, members in the order they are written, strings with only the double quote,
// the backslash and U+0000..U+001F escaped (\" \\ \b \t \n \f \r, others \u00xx in lower-case
// hex), everything else (letters outside ASCII, emoji) as it is; bytes that are not well-formed
// UTF-8 become U+FFFD, one for each longest well-formed start, so the text is always valid JSON. Integers in decimal; the one
// floating field kind is written as the shortest text that reads back as the same double, a
// whole number with ".0", and null when not finite. One growing buffer, no intermediate tree.
//
//   JsonWriter w;
//   w.begin_object().key("fileName").value(name).key("rows").value(rows).end_object();
//   std::string text = std::move(w).take();
//
// Thread-safety: one writer per thread; the free functions are stateless.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace lumapost::json {

// Appends `text` as a JSON string, quotes included.
void append_json_string(std::string& out, std::string_view text);
// Appends the shortest round-trip form of `number` ("33.33", "50.0"), or null when not finite.
void append_json_double(std::string& out, double number);

class JsonWriter {
 public:
  JsonWriter() { out_.reserve(128); }

  JsonWriter& begin_object() { return open('{'); }
  JsonWriter& end_object() { return close('}'); }
  JsonWriter& begin_array() { return open('['); }
  JsonWriter& end_array() { return close(']'); }
  // The key of the next member; must be inside an object and followed by one value.
  JsonWriter& key(std::string_view name);

  JsonWriter& value(std::string_view text);
  JsonWriter& value(const char* text) { return value(std::string_view(text)); }
  JsonWriter& value(const std::string& text) { return value(std::string_view(text)); }
  JsonWriter& value(bool flag);
  JsonWriter& value(std::int64_t number);
  JsonWriter& value(std::uint64_t number);
  JsonWriter& value(std::int32_t number) { return value(static_cast<std::int64_t>(number)); }
  JsonWriter& value(std::uint32_t number) { return value(static_cast<std::uint64_t>(number)); }
  JsonWriter& value(double number);
  JsonWriter& null();
  // Copies already-written JSON text (a record written by another writer) as one value.
  JsonWriter& raw(std::string_view json_text);

  template <typename T>
  JsonWriter& value(const std::optional<T>& maybe) {
    return maybe ? value(*maybe) : null();
  }

  const std::string& text() const { return out_; }
  std::string take() && { return std::move(out_); }

 private:
  void before_value();
  JsonWriter& open(char bracket);
  JsonWriter& close(char bracket);
  template <typename Integer>
  JsonWriter& integer(Integer number);

  std::string out_;
  // One entry per open container: true until its first element has been written.
  std::vector<bool> first_;
  bool after_key_ = false;
};

}  // namespace lumapost::json
