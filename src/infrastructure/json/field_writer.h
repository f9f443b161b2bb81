// Record writers from one table of a record's members: each row names a member and its key once,
// and the record is written as an object whose members stand in the table's order. The writing
// side of decode.h's field tables, for command results and stored JSON alike.
//
//   LP_RECORD_WRITER(ContactMergeResult,
//                    out<&R::target_contact_id>("targetContactId"),
//                    out<&R::moved_records>("movedRecords"))
//
// defines `void write_json(json::JsonWriter&, const ContactMergeResult&)` in the enclosing
// namespace (which must be the record's, so that argument lookup finds it); `static` before it
// keeps a writer used only inside one file's records to that file. Inside the rows `R` names the
// record. Rows:
//   out<&R::m>("key")                  the member m
//   out<&R::m, &M::n>("key")           the member n of the member m (a path of any length)
//   {"key", [](json::JsonWriter& w, const R& r) { ... }}   anything else; writes one value
// A value is written as JsonWriter writes it (a text, a number, a boolean); a std::optional as
// null when empty; a std::vector as an array of its elements; anything else by its own
// `write_json(json::JsonWriter&, const T&)`, found beside its type.
//
// A row's record may also derive from the member's class: `out<&R::data>("data")` in the table of
// a page that derives from Page<T> and adds members of its own.
//
// A record that is read and written alike keeps one table for both: its field table (decode.h)
// defined by LP_DEFINE_RECORD_TABLE_AND_WRITER below, whose rows also write their member.
//
// Thread-safety: tables are immutable; writing is stateless.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "infrastructure/json/decode.h"
#include "infrastructure/json/json_writer.h"

namespace lumapost::json {

template <typename R>
struct OutField {
  std::string_view key;
  void (*write)(JsonWriter&, const R&);
};

namespace internal {

template <typename T>
inline constexpr bool kWriterValue = requires(JsonWriter& w, const T& v) { w.value(v); };
template <typename T>
inline constexpr bool kWriterValue<std::optional<T>> = false;

template <typename T>
void write_out_value(JsonWriter& w, const T& value);

template <typename T>
void write_out_value(JsonWriter& w, const std::optional<T>& value) {
  if (value) {
    write_out_value(w, *value);
  } else {
    w.null();
  }
}

template <typename T>
void write_out_value(JsonWriter& w, const std::vector<T>& values) {
  w.begin_array();
  for (const T& value : values) write_out_value(w, value);
  w.end_array();
}

template <typename T>
void write_out_value(JsonWriter& w, const T& value) {
  if constexpr (kWriterValue<T>) {
    w.value(value);
  } else {
    write_json(w, value);  // the type's own writer, found by argument lookup
  }
}

template <typename>
struct OwnerOf;
template <typename C, typename M>
struct OwnerOf<M C::*> {
  using Class = C;
};

template <typename T, auto First, auto... Rest>
const auto& follow(const T& record) {
  if constexpr (sizeof...(Rest) == 0) {
    return record.*First;
  } else {
    return follow<std::remove_cvref_t<decltype(record.*First)>, Rest...>(record.*First);
  }
}

template <typename R, auto First, auto... Rest>
void write_path(JsonWriter& w, const R& record) {
  const auto& owner = static_cast<const typename OwnerOf<decltype(First)>::Class&>(record);
  write_out_value(w, follow<typename OwnerOf<decltype(First)>::Class, First, Rest...>(owner));
}

// What `out` gives: a row that becomes the row of the member's class or of a class derived
// from it, whichever table it stands in.
template <auto First, auto... Rest>
struct OutRow {
  using Owner = typename OwnerOf<decltype(First)>::Class;
  std::string_view key;
  template <typename R>
    requires std::is_base_of_v<Owner, R>
  constexpr operator OutField<R>() const {  // NOLINT(google-explicit-constructor): rows are listed bare
    return {key, &write_path<R, First, Rest...>};
  }
};

}  // namespace internal

// The members of `record` in table order, without the braces around them (for a record that
// writes further members of its own).
template <typename R>
void write_members(JsonWriter& w, const R& record, std::type_identity_t<std::span<const OutField<R>>> rows) {
  for (const OutField<R>& row : rows) {
    w.key(row.key);
    row.write(w, record);
  }
}

// `record` as one object of the rows' members.
template <typename R>
void write_record(JsonWriter& w, const R& record, std::type_identity_t<std::span<const OutField<R>>> rows) {
  w.begin_object();
  write_members(w, record, rows);
  w.end_object();
}

template <auto First, auto... Rest>
constexpr internal::OutRow<First, Rest...> out(std::string_view key) {
  return {key};
}

// --- Tables that read and write -------------------------------------------------------------
// The rows of decode.h, each also writing its member (as `out` writes it). In a table defined by
// LP_DEFINE_RECORD_TABLE_AND_WRITER, `field` and `field_in` are these; a row of its own,
// `FieldSpec<R>{"key", required, secret, &decode, &write}`, must name its writer last.
namespace two_way {

template <auto Member>
constexpr FieldSpec<typename internal::MemberOf<decltype(Member)>::Class> field(std::string_view name,
                                                                                 unsigned flags = 0) {
  auto spec = json::field<Member>(name, flags);
  spec.write = &internal::write_path<typename internal::MemberOf<decltype(Member)>::Class, Member>;
  return spec;
}

template <auto Outer, auto Inner>
constexpr FieldSpec<typename internal::MemberOf<decltype(Outer)>::Class> field_in(std::string_view name,
                                                                                   unsigned flags = 0) {
  auto spec = json::field_in<Outer, Inner>(name, flags);
  spec.write = &internal::write_path<typename internal::MemberOf<decltype(Outer)>::Class, Outer, Inner>;
  return spec;
}

}  // namespace two_way

// `record` as one object of its table's members, in table order.
template <typename R>
void write_table_record(JsonWriter& w, const R& record, const RecordTable<R>& table) {
  w.begin_object();
  for (const FieldSpec<R>& f : table.fields) {
    w.key(f.name);
    f.write(w, record);
  }
  w.end_object();
}

}  // namespace lumapost::json

// The rows of `Type` as one table, for a writer that goes by a name of its own:
//   json::write_record(w, session, LP_RECORD_ROWS(ImportSession, out<&R::id>("id"), ...));
#define LP_RECORD_ROWS(Type, ...)                                                     \
  ([]() -> std::span<const ::lumapost::json::OutField<Type>> {                        \
    using R = Type;                                                                   \
    using ::lumapost::json::out;                                                      \
    static constexpr ::lumapost::json::OutField<R> kRows[] = {__VA_ARGS__};           \
    return kRows;                                                                     \
  }())

#define LP_RECORD_WRITER(Type, ...)                                                   \
  void write_json(::lumapost::json::JsonWriter& w, const Type& record) {              \
    ::lumapost::json::write_record(w, record, LP_RECORD_ROWS(Type, __VA_ARGS__));     \
  }

// Defines a record's `record_table` (declared in a header, as table_definition.h does) and its
// `void write_json(json::JsonWriter&, const Type&)` from one table, so the keys of a record that
// is both read and written stand once:
//   LP_DEFINE_RECORD_TABLE_AND_WRITER(CampaignVariantInput, field<&R::id>("id"), ...)
// The _SHORT_ form lets the array form end after `MinElements` elements (see decode.h).
#define LP_DEFINE_SHORT_RECORD_TABLE_AND_WRITER(Type, MinElements, ...)                 \
  const ::lumapost::json::RecordTable<Type>& record_table(std::type_identity<Type>) {    \
    using R = Type;                                                                      \
    using namespace ::lumapost::json;                                                    \
    using ::lumapost::json::two_way::field;                                              \
    using ::lumapost::json::two_way::field_in;                                           \
    static constexpr FieldSpec<R> kFields[] = {__VA_ARGS__};                             \
    static constexpr RecordTable<R> kTable{#Type, kFields, false, MinElements};          \
    return kTable;                                                                       \
  }                                                                                      \
  void write_json(::lumapost::json::JsonWriter& w, const Type& record) {                 \
    ::lumapost::json::write_table_record(w, record, record_table(std::type_identity<Type>{})); \
  }

#define LP_DEFINE_RECORD_TABLE_AND_WRITER(Type, ...) \
  LP_DEFINE_SHORT_RECORD_TABLE_AND_WRITER(Type, std::numeric_limits<std::size_t>::max(), __VA_ARGS__)
