// Strict reading of Graph answers: one JSON value with only white space after it, keys that a
// record names at most once per object, and typed field access under the shared record rules
// (unnamed keys skipped, required keys present and not null, exact JSON types, a record also
// accepted as an array of its field values in declared order).
//
// Graph answers keep their own builder instead of the shared reader (infrastructure/json): a key
// repeated in a Graph object must fail only the record that names it, while a repeat of a key no
// record reads is harmless. Neither mode of the shared reader can say that: command input keeps the
// last value silently and stored JSON refuses every repeat.
//
// Thread-safety: pure functions over values.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace lumapost::meta {

// The parsed value, or nullopt for text that is not exactly one JSON value. A key repeated in an
// object is kept once and marked, so that a record naming it refuses the object.
std::optional<nlohmann::json> parse_strict_json(std::string_view text);

// The fields of one record, looked up by their declared position.
class RecordFields {
 public:
  // nullopt when `value` is neither an object without repeated named keys nor an array of exactly
  // `names.size()` elements.
  static std::optional<RecordFields> open(const nlohmann::json& value, std::initializer_list<std::string_view> names);
  // The field's value, or null when it is absent or null.
  const nlohmann::json* get(std::size_t index) const { return slots_[index]; }

 private:
  std::vector<const nlohmann::json*> slots_;
};

// Typed reads; each returns false when the field breaks the rules (missing when required, null
// when required, or of another JSON type).
bool read_required(const RecordFields& f, std::size_t i, std::string& out);
bool read_optional(const RecordFields& f, std::size_t i, std::optional<std::string>& out);
bool read_optional(const RecordFields& f, std::size_t i, std::optional<std::int64_t>& out);
bool read_required(const RecordFields& f, std::size_t i, bool& out);

// A record type R provides `static std::optional<R> read(const nlohmann::json&)`.
template <typename R>
bool read_required(const RecordFields& f, std::size_t i, std::vector<R>& out) {
  const nlohmann::json* v = f.get(i);
  if (v == nullptr || !v->is_array()) return false;
  out.clear();
  out.reserve(v->size());
  for (const auto& element : *v) {
    auto r = R::read(element);
    if (!r) return false;
    out.push_back(std::move(*r));
  }
  return true;
}

template <typename R>
bool read_optional(const RecordFields& f, std::size_t i, std::optional<R>& out) {
  const nlohmann::json* v = f.get(i);
  if (v == nullptr) return true;
  out = R::read(*v);
  return out.has_value();
}

// Removes the repeated-key marks from a value taken as it is (not read as a record).
void remove_repeat_marks(nlohmann::json& value);

// Overwrites every string inside `value` with zeros (for documents that held secrets).
void wipe_json_strings(nlohmann::json& value);

}  // namespace lumapost::meta
