// The records of the contacts module: command inputs, the contact shape every reader gets, the
// custom field definition and the small results. Plain values, safe to copy between threads.
//
// JSON member names are given in declared order; that order is the key order of a written
// record and the element order of a record sent as an array. Optional members may be omitted on
// input and are written as null on output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "application/page.h"

namespace lumapost::contacts {

// ContactCustomValueInput: fieldDefinitionId (text), value (any JSON; null clears the value).
struct ContactCustomValueInput {
  std::string field_definition_id;
  nlohmann::json value;
};

// ContactQuery: search, lifecycleState, consentState, countryCallingCode, sourceId, filterField,
// filterValue, sort (texts, may be omitted), page, pageSize (integers, required).
//   lifecycleState: "active", "archived", "trash"; omitted, "" or "all" means every state.
//   sort: "name_asc" (default), "name_desc", "updated_desc", "created_desc".
//   filterField/filterValue: equality on one standard field (a ContactRecord member name such as
//   "company") or on one custom field ("custom." and its key); both or neither.
//   page from 1; pageSize 1 to 100.
struct ContactQuery {
  std::optional<std::string> search;
  std::optional<std::string> lifecycle_state;
  std::optional<std::string> consent_state;
  std::optional<std::string> country_calling_code;
  std::optional<std::string> source_id;
  std::optional<std::string> filter_field;
  std::optional<std::string> filter_value;
  std::optional<std::string> sort;
  std::int64_t page = 1;
  std::int64_t page_size = 50;
};

// The members every contact shape shares, in declared order: F(type, member, key, storage,
// column) for each, `key` its JSON member name and `column` its column in `contacts`. `storage`
// is `stored` for a member read from and written to that column, or `derived` for one the
// column list leaves out (the primary phone lives in contact_identifiers). A new contact field
// is one line here (and its rule in validate_contact_input): the struct, the JSON field table and
// writer, the record's SELECT list and the contact's INSERT and UPDATE follow from it.
#define LP_CONTACT_DETAILS(F)                                                                       \
  F(std::string, first_name, "firstName", stored, "first_name")                                     \
  F(std::string, last_name, "lastName", stored, "last_name")                                        \
  F(std::string, display_name, "displayName", stored, "display_name")                               \
  F(bool, display_name_custom, "displayNameCustom", stored, "display_name_custom")                  \
  F(std::optional<std::string>, company, "company", stored, "company")                              \
  F(std::optional<std::string>, job_title, "jobTitle", stored, "job_title")                         \
  F(std::optional<std::string>, email, "email", stored, "email")                                    \
  F(std::optional<std::string>, phone, "phone", derived, "")                                        \
  F(std::optional<std::string>, address, "address", stored, "address")                              \
  F(std::optional<std::string>, postal_code, "postalCode", stored, "postal_code")                   \
  F(std::optional<std::string>, country_name, "countryName", stored, "country_name")                \
  F(std::optional<std::string>, country_code, "countryCode", stored, "country_iso_code")            \
  F(std::optional<std::string>, source_id, "sourceId", stored, "source_id")                         \
  F(std::optional<std::string>, preferred_language, "preferredLanguage", stored, "preferred_language") \
  F(std::optional<std::string>, language_code, "languageCode", stored, "language_code")             \
  F(std::optional<std::string>, birthday, "birthday", stored, "birthday")                           \
  F(std::optional<std::string>, customer_type, "customerType", stored, "customer_type")             \
  F(std::int64_t, lifetime_value_minor, "lifetimeValueMinor", stored, "lifetime_value_minor")       \
  F(std::string, currency_code, "currencyCode", stored, "currency_code")                            \
  F(std::optional<std::string>, tax_number, "taxNumber", stored, "tax_number")                      \
  F(std::optional<std::string>, notes, "notes", stored, "contact_notes")                            \
  F(std::string, consent_state, "consentState", stored, "consent_state")

#define LP_CONTACT_DETAIL_MEMBER(type, member, key, storage, column) type member{};

// ContactDetails, the members CreateContactInput, ContactRecord and the validated fields share.
// Every member starts empty, false or 0; the input sets its own defaults.
struct ContactDetails {
  LP_CONTACT_DETAILS(LP_CONTACT_DETAIL_MEMBER)
};

#undef LP_CONTACT_DETAIL_MEMBER

// CreateContactInput: the 22 members of ContactDetails, then allowDuplicate, customFields.
// Required: firstName, lastName, displayName, email, currencyCode, lifetimeValueMinor,
// consentState. `countryCode` is the two-letter country code; `email` may be null or blank.
// Unlike a record, an input left unset is in "MYR" and of consent "unknown".
struct CreateContactInput : ContactDetails {
  CreateContactInput() {
    currency_code = "MYR";
    consent_state = "unknown";
  }

  bool allow_duplicate = false;
  std::vector<ContactCustomValueInput> custom_fields;
};

// UpdateContactInput: id (text, required), then the 24 members of CreateContactInput.
struct UpdateContactInput {
  std::string id;
  CreateContactInput fields;
};

// ContactActionInput: contactId (text), confirmed (boolean), both required. The custom field
// actions carry the definition's id in contactId.
struct ContactActionInput {
  std::string contact_id;
  bool confirmed = false;
};

// BulkContactActionInput: contactIds (list of texts, at most 500), action ("archive",
// "restore", "trash" or "delete"), confirmed (boolean; restore needs none).
struct BulkContactActionInput {
  std::vector<std::string> contact_ids;
  std::string action;
  bool confirmed = false;
};

// BulkContactActionResult: affected (unsigned 64-bit): contacts actually changed.
struct BulkContactActionResult {
  std::uint64_t affected = 0;
};

// ContactRecord, the one contact shape of the list and single-contact commands: ContactDetails
// with the stored contact's own members. Keys in order: id, the members of ContactDetails,
// customFields (array of {fieldDefinitionId, value}), sourceName, tags (array of names),
// lifecycleState ("active", "archived", "trash"), isIncomplete, countryCallingCode, createdAt,
// updatedAt (milliseconds).
// `phone` is the primary phone in international form; `countryCode` the two-letter country code;
// `countryCallingCode` the phone's calling-code digits.
struct ContactRecord : ContactDetails {
  std::string id;
  std::vector<ContactCustomValueInput> custom_fields;
  std::optional<std::string> source_name;
  std::vector<std::string> tags;
  std::string lifecycle_state;
  bool is_incomplete = false;
  std::optional<std::string> country_calling_code;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
};

// ContactPage: data (array of ContactRecord), page (unsigned 32-bit), pageSize (unsigned
// 32-bit), total (signed 64-bit), written in this order.
struct ContactPage : Page<ContactRecord, std::uint32_t> {};

// SaveCustomFieldDefinitionInput: id (may be omitted: create), fieldKey, label, fieldType,
// options (may be omitted), sortOrder (integer).
struct SaveCustomFieldDefinitionInput {
  std::optional<std::string> id;
  std::string field_key;
  std::string label;
  std::string field_type;
  std::vector<std::string> options;
  std::int64_t sort_order = 0;
};

// CustomFieldDefinition: id, fieldKey, label, fieldType, options (array of texts), sortOrder,
// isActive.
struct CustomFieldDefinition {
  std::string id;
  std::string field_key;
  std::string label;
  std::string field_type;
  std::vector<std::string> options;
  std::int64_t sort_order = 0;
  bool is_active = true;

  bool operator==(const CustomFieldDefinition&) const = default;
};

// ExportContactsInput: query (ContactQuery), contactIds (list of texts), format ("csv", or "tsv"
// / "txt" for tab-separated text).
struct ExportContactsInput {
  ContactQuery query;
  std::vector<std::string> contact_ids;
  std::string format = "csv";
};

// FileSaveResult: fileName, rows (unsigned 64-bit), cancelled.
struct FileSaveResult {
  std::string file_name;
  std::uint64_t rows = 0;
  bool cancelled = false;
};

}  // namespace lumapost::contacts
