/*
 * Gives each contact command record its JSON field table for decoding, and each contact result its
 * JSON writer. The create and update tables are both expanded from the LP_CONTACT_DETAILS list,
 * followed by the input's own two members. A detail added to that list therefore appears in both
 * tables with the same key and flags. detail_flags picks flags per key, and with_presence turns
 * the local kPresent flag into a required field. write_json_value turns a stored nlohmann JSON
 * value into writer calls, recursing through arrays and objects. The to_result overloads copy the
 * module's bulk and export results into the shared result records.
 */
#include "commands/contacts/contacts_json.h"

#include "infrastructure/json/field_writer.h"
#include "infrastructure/json/table_definition.h"

namespace lumapost::contacts {
namespace {

using json::DecodeStatus;
using json::FieldSpec;
using json::kDefaulted;
using json::RecordTable;
using json::Value;

// `email` must be present but may be null: a required member whose value has no value.
constexpr unsigned kPresent = 4;

// Only ever raises `required` and never clears it, so a spec that is already required stays
// required. How a null value decodes is left to the member's decoder. Flag bits other than
// kPresent are ignored here.
template <typename R>
constexpr FieldSpec<R> with_presence(FieldSpec<R> spec, unsigned flags) {
  if ((flags & kPresent) != 0) spec.required = true;
  return spec;
}

// Member may point into ContactDetails while R is the input record; `record.*Member` works because
// the input derives from that class. This lets one decoder serve both the inherited members and
// the input's own. `secret` is passed on unchanged.
template <typename R, auto Member>
DecodeStatus decode_inherited(const Value& v, R& record, bool secret) {
  return json::decode_value(v, record.*Member, secret);
}

// json::field for a member of CreateContactInput, its own or one inherited from ContactDetails.
template <auto Member>
constexpr auto create_field(std::string_view name, unsigned flags) {
  using M = typename json::internal::MemberOf<decltype(Member)>::Type;
  // A member is required unless its type is optional or its flags carry kDefaulted. For example,
  // "displayNameCustom" gets kDefaulted from detail_flags and so may be omitted. For "email",
  // whatever this computes, with_presence then forces it to be required.
  const FieldSpec<CreateContactInput> spec{name, !json::internal::kIsOptional<M> && (flags & kDefaulted) == 0, false,
                                           &decode_inherited<CreateContactInput, Member>};
  return with_presence(spec, flags);
}

template <auto Member>
constexpr auto update_field(std::string_view name, unsigned flags) {
  // Update members are reached through UpdateContactInput::fields via json::field_in. kPresent is
  // masked out of the flags handed to field_in and applied afterwards by with_presence, so both
  // tables end up treating "email" alike.
  return with_presence(json::field_in<&UpdateContactInput::fields, Member>(name, flags & ~kPresent), flags);
}

// A list that may be omitted or null; both leave it empty.
template <auto Member, typename R>
DecodeStatus decode_optional_list(const Value& v, R& record, bool secret) {
  // An explicit null empties the list instead of reaching decode_value. Any other value decodes
  // normally, so an array with elements of the wrong type still fails there.
  if (v.is_null()) {
    (record.*Member).clear();
    return {};
  }
  return json::decode_value(v, record.*Member, secret);
}

// The JSON flags of the members of ContactDetails: only these two differ from their type's rule.
constexpr unsigned detail_flags(std::string_view key) {
  // Any other key yields 0, which leaves the member's own type to decide whether it is required.
  if (key == "email") return kPresent;
  if (key == "displayNameCustom") return kDefaulted;
  return 0;
}

// The 24 members of a contact's input, in declared order, shared by create and update: the 22
// of ContactDetails, then these two of the input's own.
#define LP_CONTACT_INPUT_FIELDS(F)                 \
  F(allow_duplicate, "allowDuplicate", kDefaulted) \
  F(custom_fields, "customFields", kDefaulted)

// Of the five columns LP_CONTACT_DETAILS supplies, only `member` and `key` are used. The trailing
// comma lets consecutive expansions join into one argument list.
#define LP_CREATE_DETAIL(type, member, key, storage, column) \
  create_field<&ContactDetails::member>(key, detail_flags(key)),
#define LP_UPDATE_DETAIL(type, member, key, storage, column) \
  update_field<&ContactDetails::member>(key, detail_flags(key)),
// Both macros take members of CreateContactInput; the update form reaches them through `fields` by
// way of update_field.
#define LP_CREATE_FIELD(member, name, flags) create_field<&CreateContactInput::member>(name, flags),
#define LP_UPDATE_FIELD(member, name, flags) update_field<&CreateContactInput::member>(name, flags),

}  // namespace

// An absent value reads as null, which clears the stored value.
LP_DEFINE_RECORD_TABLE(ContactCustomValueInput, field<&R::field_definition_id>("fieldDefinitionId"),
                       field<&R::value>("value", kDefaulted))

LP_DEFINE_RECORD_TABLE(ContactQuery, field<&R::search>("search"), field<&R::lifecycle_state>("lifecycleState"),
                       field<&R::consent_state>("consentState"),
                       field<&R::country_calling_code>("countryCallingCode"), field<&R::source_id>("sourceId"),
                       field<&R::filter_field>("filterField"), field<&R::filter_value>("filterValue"),
                       field<&R::sort>("sort"), field<&R::page>("page"), field<&R::page_size>("pageSize"))

LP_DEFINE_RECORD_TABLE(CreateContactInput, LP_CONTACT_DETAILS(LP_CREATE_DETAIL)
                                               LP_CONTACT_INPUT_FIELDS(LP_CREATE_FIELD))

LP_DEFINE_RECORD_TABLE(UpdateContactInput, field<&R::id>("id"),
                       LP_CONTACT_DETAILS(LP_UPDATE_DETAIL) LP_CONTACT_INPUT_FIELDS(LP_UPDATE_FIELD))

LP_DEFINE_RECORD_TABLE(ContactActionInput, field<&R::contact_id>("contactId"), field<&R::confirmed>("confirmed"))

LP_DEFINE_RECORD_TABLE(BulkContactActionInput, field<&R::contact_ids>("contactIds"), field<&R::action>("action"),
                       field<&R::confirmed>("confirmed"))

LP_DEFINE_RECORD_TABLE(SaveCustomFieldDefinitionInput, field<&R::id>("id"), field<&R::field_key>("fieldKey"),
                       field<&R::label>("label"), field<&R::field_type>("fieldType"),
                       FieldSpec<R>{"options", false, false, &decode_optional_list<&R::options, R>},
                       field<&R::sort_order>("sortOrder"))

LP_DEFINE_RECORD_TABLE(ExportContactsInput, field<&R::query>("query"), field<&R::contact_ids>("contactIds"),
                       field<&R::format>("format"))

}  // namespace lumapost::contacts

namespace lumapost::contacts {

// The value goes through write_json_value, so a custom value of any JSON kind is written as it is
// stored.
LP_RECORD_WRITER(ContactCustomValueInput, out<&R::field_definition_id>("fieldDefinitionId"),
                 {"value", [](json::JsonWriter& w, const R& r) { write_json_value(w, r.value); }})

// The details stand between the id and the record's own members.
#define LP_DETAIL_ROW(type, member, key, storage, column) out<&R::member>(key),
LP_RECORD_WRITER(ContactRecord, out<&R::id>("id"), LP_CONTACT_DETAILS(LP_DETAIL_ROW)
                 out<&R::custom_fields>("customFields"), out<&R::source_name>("sourceName"), out<&R::tags>("tags"),
                 out<&R::lifecycle_state>("lifecycleState"), out<&R::is_incomplete>("isIncomplete"),
                 out<&R::country_calling_code>("countryCallingCode"), out<&R::created_at>("createdAt"),
                 out<&R::updated_at>("updatedAt"))
#undef LP_DETAIL_ROW

LP_RECORD_WRITER(CustomFieldDefinition, out<&R::id>("id"), out<&R::field_key>("fieldKey"), out<&R::label>("label"),
                 out<&R::field_type>("fieldType"), out<&R::options>("options"), out<&R::sort_order>("sortOrder"),
                 out<&R::is_active>("isActive"))

LP_RECORD_WRITER(ContactPage, out<&R::data>("data"), out<&R::page>("page"), out<&R::page_size>("pageSize"),
                 out<&R::total>("total"))

}  // namespace lumapost::contacts

namespace lumapost {

// Recursion depth follows the value's nesting. Object members come out in items() order, which for
// nlohmann::json is sorted key order.
void write_json_value(json::JsonWriter& w, const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::boolean: w.value(value.get<bool>()); return;
    // Signed and unsigned integers are kept apart so that a value above the int64 range, such as
    // 18446744073709551615, is written without narrowing.
    case nlohmann::json::value_t::number_integer: w.value(value.get<std::int64_t>()); return;
    case nlohmann::json::value_t::number_unsigned: w.value(value.get<std::uint64_t>()); return;
    case nlohmann::json::value_t::number_float: w.value(value.get<double>()); return;
    // get_ref reads the stored string in place instead of copying it.
    case nlohmann::json::value_t::string: w.value(value.get_ref<const std::string&>()); return;
    case nlohmann::json::value_t::array:
      w.begin_array();
      for (const auto& element : value) write_json_value(w, element);
      w.end_array();
      return;
    case nlohmann::json::value_t::object:
      w.begin_object();
      for (const auto& [name, member] : value.items()) {
        w.key(name);
        write_json_value(w, member);
      }
      w.end_object();
      return;
    default: w.null(); return;  // null, and the binary and discarded kinds stored JSON never holds
  }
}

// Only the affected count is carried over.
BulkContactActionResult to_result(const contacts::BulkContactActionResult& result) { return {result.affected}; }

FileSaveResult to_result(contacts::FileSaveResult result) {
  // The result is taken by value, so its file name is moved rather than copied. The last member is
  // left empty.
  return {std::move(result.file_name), result.rows, result.cancelled, std::nullopt};
}

}  // namespace lumapost
