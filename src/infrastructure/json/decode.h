// The JSON decoder: turns a JSON value of the reader into a typed record by its field table.
//
// A record declares its table once, beside its struct:
//   struct PinInput { std::string pin; };
//   inline const RecordTable<PinInput>& record_table(std::type_identity<PinInput>) {
//     static constexpr FieldSpec<PinInput> kFields[] = {field<&PinInput::pin>("pin", kSecret)};
//     static constexpr RecordTable<PinInput> kTable{"PinInput", kFields};
//     return kTable;
//   }
// and is read with `decode_value(value, record)`.
//
// Rules (the same for command arguments and stored JSON):
// - An object: members are examined in ascending byte order of their names; a member whose name
//   matches a field exactly is decoded by the field's type, others are skipped unexamined; the
//   first member that fails ends decoding. Then the first required field without a member, in
//   declared order, fails with "missing field `x`". A std::optional field may be absent or null.
// - An array (unless the table is object-only): the elements are the fields in declared order,
//   exactly as many as fields ("invalid length N, expected struct X with K elements" when short,
//   "invalid length N, expected fewer elements in array" when long). A table may let the array
//   end early (`min_array_elements`): the fields left off keep their defaults.
// - Anything else: "invalid type: ..., expected struct X".
// - A std::map<std::string, T> takes an object whose member values are each a T ("a map").
// - Numbers: std::int64_t, std::int32_t, std::uint32_t, std::uint64_t, std::uint8_t take integers
//   in their range ("invalid value: integer `-1`, expected u32"); a floating number is the wrong
//   type for them; double takes any number.
//
// Thread-safety: tables are immutable; decoding is stateless.
#pragma once

#include <bitset>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "infrastructure/json/decode_fault.h"
#include "infrastructure/json/json_reader.h"

namespace lumapost::json {

template <typename T>
struct Decode;  // specialised per decodable type below

// Decodes `value` into `out`; `secret` keeps the value out of the fault text.
template <typename T>
[[nodiscard]] DecodeStatus decode_value(const Value& value, T& out, bool secret = false) {
  return Decode<T>::run(value, out, secret);
}

// The same, for a tree the caller gives up: a type that keeps raw JSON takes it over by a move
// (a copy of a tree recurses once per level); any other type decodes it as above.
template <typename T>
[[nodiscard]] DecodeStatus decode_owned_value(Value&& value, T& out, bool secret = false) {
  if constexpr (requires { Decode<T>::take(std::move(value), out, secret); }) {
    return Decode<T>::take(std::move(value), out, secret);
  } else {
    return Decode<T>::run(value, out, secret);
  }
}

// --- Scalars -------------------------------------------------------------------------------

template <>
struct Decode<std::string> {
  static DecodeStatus run(const Value& v, std::string& out, bool secret) {
    if (!v.is_string()) return invalid_type(v, "a string", secret);
    out = v.get_ref<const std::string&>();
    return {};
  }
};

template <>
struct Decode<bool> {
  static DecodeStatus run(const Value& v, bool& out, bool secret) {
    if (!v.is_boolean()) return invalid_type(v, "a boolean", secret);
    out = v.get<bool>();
    return {};
  }
};

template <typename T>
constexpr std::string_view integer_name() {
  if constexpr (std::is_same_v<T, std::int64_t>) return "i64";
  if constexpr (std::is_same_v<T, std::int32_t>) return "i32";
  if constexpr (std::is_same_v<T, std::uint64_t>) return "u64";
  if constexpr (std::is_same_v<T, std::uint32_t>) return "u32";
  if constexpr (std::is_same_v<T, std::uint16_t>) return "u16";
  if constexpr (std::is_same_v<T, std::uint8_t>) return "u8";
}

template <typename T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct Decode<T> {
  static DecodeStatus run(const Value& v, T& out, bool secret) {
    constexpr std::string_view kName = integer_name<T>();
    if (v.is_number_unsigned()) {
      auto n = v.get<std::uint64_t>();
      if (n > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return invalid_value(v, kName, secret);
      out = static_cast<T>(n);
      return {};
    }
    if (v.is_number_integer()) {
      auto n = v.get<std::int64_t>();
      if constexpr (std::is_unsigned_v<T>) {
        if (n < 0 || static_cast<std::uint64_t>(n) > std::numeric_limits<T>::max())
          return invalid_value(v, kName, secret);
      } else {
        if (n < std::numeric_limits<T>::min() || n > std::numeric_limits<T>::max())
          return invalid_value(v, kName, secret);
      }
      out = static_cast<T>(n);
      return {};
    }
    return invalid_type(v, kName, secret);
  }
};

template <>
struct Decode<double> {
  static DecodeStatus run(const Value& v, double& out, bool secret) {
    if (!v.is_number()) return invalid_type(v, "f64", secret);
    out = v.get<double>();
    return {};
  }
};

// Any JSON value, kept as it is for a later, owner-specific reading.
template <>
struct Decode<Value> {
  static DecodeStatus run(const Value& v, Value& out, bool /*secret*/) {
    out = v;
    return {};
  }
  static DecodeStatus take(Value&& v, Value& out, bool /*secret*/) {
    out = std::move(v);
    return {};
  }
};

template <typename T>
struct Decode<std::optional<T>> {
  static DecodeStatus run(const Value& v, std::optional<T>& out, bool secret) {
    if (v.is_null()) {
      out.reset();
      return {};
    }
    T inner{};
    if (auto st = decode_value(v, inner, secret); !st) return st;
    out = std::move(inner);
    return {};
  }
};

template <typename T>
struct Decode<std::vector<T>> {
  static DecodeStatus run(const Value& v, std::vector<T>& out, bool secret) {
    if (!v.is_array()) return invalid_type(v, "a sequence", secret);
    out.clear();
    out.reserve(v.size());
    for (const Value& element : v) {
      T item{};
      if (auto st = decode_value(element, item, secret); !st) return st;
      out.push_back(std::move(item));
    }
    return {};
  }
};

// An object whose member values are all of one type ("a map"), e.g. a column mapping of strings.
template <typename T, typename Compare>
struct Decode<std::map<std::string, T, Compare>> {
  static DecodeStatus run(const Value& v, std::map<std::string, T, Compare>& out, bool secret) {
    if (!v.is_object()) return invalid_type(v, "a map", secret);
    out.clear();
    for (auto member = v.begin(); member != v.end(); ++member) {
      T item{};
      if (auto st = decode_value(member.value(), item, secret); !st) return st;
      out.emplace(member.key(), std::move(item));
    }
    return {};
  }
};

// --- Enumerations --------------------------------------------------------------------------
// An enumeration declares `enum_names(std::type_identity<E>)` returning its names in the order
// of its enumerators (0, 1, ...). It is read from a text holding a name, or from an object with
// exactly one member whose name is the name (and whose value is null).

template <typename E>
  requires std::is_enum_v<E>
struct Decode<E> {
  static DecodeStatus run(const Value& v, E& out, bool secret) {
    std::span<const std::string_view> names = enum_names(std::type_identity<E>{});
    const std::string* name = nullptr;
    if (v.is_string()) {
      name = &v.get_ref<const std::string&>();
    } else if (v.is_object()) {
      if (v.size() != 1) return invalid_value_text("map", "map with a single key");
      auto member = v.begin();
      if (!member.value().is_null()) return invalid_type(member.value(), "unit", secret);
      name = &member.key();
    } else {
      return invalid_type(v, "string or map", secret);
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == *name) {
        out = static_cast<E>(i);
        return {};
      }
    }
    return unknown_variant(*name, names);
  }
};

// --- Records -------------------------------------------------------------------------------

inline constexpr unsigned kSecret = 1;     // never echo the value in a fault text
inline constexpr unsigned kDefaulted = 2;  // may be absent; keeps the record's default value

class JsonWriter;

template <typename R>
struct FieldSpec {
  std::string_view name;
  bool required;
  bool secret;
  DecodeStatus (*decode)(const Value&, R&, bool secret);
  // Writes the member as one value, in a table that also writes its record (field_writer.h);
  // null in a table that only reads.
  void (*write)(JsonWriter&, const R&) = nullptr;
};

template <typename R>
struct RecordTable {
  std::string_view name;
  std::span<const FieldSpec<R>> fields;
  bool object_only = false;  // the array form is refused
  // The array form may end after this many elements; the fields left off keep their defaults.
  std::size_t min_array_elements = std::numeric_limits<std::size_t>::max();
};

namespace internal {
template <typename>
struct MemberOf;
template <typename C, typename M>
struct MemberOf<M C::*> {
  using Class = C;
  using Type = M;
};
template <typename>
inline constexpr bool kIsOptional = false;
template <typename T>
inline constexpr bool kIsOptional<std::optional<T>> = true;

template <auto Member>
DecodeStatus decode_member(const Value& v, typename MemberOf<decltype(Member)>::Class& record, bool secret) {
  return decode_value(v, record.*Member, secret);
}
}  // namespace internal

// One row of a field table: the member name and the struct member it fills. A std::optional
// member is optional; any other is required unless flagged kDefaulted.
template <auto Member>
constexpr FieldSpec<typename internal::MemberOf<decltype(Member)>::Class> field(std::string_view name,
                                                                                 unsigned flags = 0) {
  using M = typename internal::MemberOf<decltype(Member)>::Type;
  return {name, !internal::kIsOptional<M> && (flags & kDefaulted) == 0, (flags & kSecret) != 0,
          &internal::decode_member<Member>};
}

namespace internal {
template <auto Outer, auto Inner>
DecodeStatus decode_nested(const Value& v, typename MemberOf<decltype(Outer)>::Class& record, bool secret) {
  return decode_value(v, (record.*Outer).*Inner, secret);
}
}  // namespace internal

// A row that fills a member of an embedded record: a record whose object holds another
// record's members side by side with its own (the finalize input holds the draft's members).
template <auto Outer, auto Inner>
constexpr FieldSpec<typename internal::MemberOf<decltype(Outer)>::Class> field_in(std::string_view name,
                                                                                   unsigned flags = 0) {
  using M = typename internal::MemberOf<decltype(Inner)>::Type;
  return {name, !internal::kIsOptional<M> && (flags & kDefaulted) == 0, (flags & kSecret) != 0,
          &internal::decode_nested<Outer, Inner>};
}

template <typename R>
DecodeStatus decode_record(const Value& v, R& out, const RecordTable<R>& table, bool secret) {
  constexpr std::size_t kMaxFields = 64;
  const auto fields = table.fields;
  bool holds_secret = secret;
  for (const auto& f : fields) holds_secret = holds_secret || f.secret;
  if (v.is_object()) {
    std::bitset<kMaxFields> seen;
    for (auto member = v.begin(); member != v.end(); ++member) {
      const std::string& name = member.key();
      for (std::size_t i = 0; i < fields.size() && i < kMaxFields; ++i) {
        if (fields[i].name != name) continue;
        if (auto st = fields[i].decode(member.value(), out, secret || fields[i].secret); !st) return st;
        seen.set(i);
        break;
      }
    }
    for (std::size_t i = 0; i < fields.size() && i < kMaxFields; ++i) {
      if (fields[i].required && !seen.test(i)) return missing_field(fields[i].name);
    }
    return {};
  }
  if (v.is_array() && !table.object_only) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i >= v.size()) {
        if (i >= table.min_array_elements) break;
        return invalid_length(i, struct_with_elements(table.name, fields.size()));
      }
      if (auto st = fields[i].decode(v[i], out, secret || fields[i].secret); !st) return st;
    }
    if (v.size() > fields.size()) return invalid_length(v.size(), "fewer elements in array");
    return {};
  }
  return invalid_type(v, "struct " + std::string(table.name), holds_secret);
}

// Records: any type with a `record_table(std::type_identity<R>)` found by argument lookup.
template <typename R>
  requires requires { record_table(std::type_identity<R>{}); }
struct Decode<R> {
  static DecodeStatus run(const Value& v, R& out, bool secret) {
    return decode_record(v, out, record_table(std::type_identity<R>{}), secret);
  }
};

// A record whose field table belongs to a module not built yet: its shape (an object, or an
// array unless object-only) is checked and the value kept for the owner to read.
template <std::size_t N>
struct RecordName {
  constexpr RecordName(const char (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i) chars[i] = text[i];
  }
  constexpr std::string_view view() const { return {chars, N - 1}; }
  char chars[N];
};

inline constexpr unsigned kObjectOnly = 1;   // the array form is refused
inline constexpr unsigned kHoldsSecret = 2;  // a wrong-kind value is never echoed

template <RecordName Name, unsigned Flags = 0>
struct UntabledRecord {
  static constexpr std::string_view kRecordName = Name.view();
  Value raw;
};

template <RecordName Name, unsigned Flags>
struct Decode<UntabledRecord<Name, Flags>> {
  static DecodeStatus check(const Value& v, bool secret) {
    const bool array_ok = (Flags & kObjectOnly) == 0;
    if (!v.is_object() && !(v.is_array() && array_ok))
      return invalid_type(v, "struct " + std::string(Name.view()), secret || (Flags & kHoldsSecret) != 0);
    return {};
  }
  static DecodeStatus run(const Value& v, UntabledRecord<Name, Flags>& out, bool secret) {
    if (auto st = check(v, secret); !st) return st;
    out.raw = v;
    return {};
  }
  static DecodeStatus take(Value&& v, UntabledRecord<Name, Flags>& out, bool secret) {
    if (auto st = check(v, secret); !st) return st;
    out.raw = std::move(v);
    return {};
  }
};

}  // namespace lumapost::json
