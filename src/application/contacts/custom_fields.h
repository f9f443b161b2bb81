// Custom contact fields: their definitions (create, update, deactivate, restore, delete) and the
// listing every page and the import use.
//
// Keys are 1 to 40 characters of a-z, 0-9 and "_" (the form the import mapping accepts; templates
// name a field "custom." and its key). Types: "text", "number", "boolean", "date",
// "single_select", "multi_select"; select types need at least one option and keep their options
// trimmed, the others store none. The type of a saved field does not change, since the values
// already stored were checked against it.
//
// Thread-safety: functions taking a Connection assume the caller holds the database lock;
// list_custom_field_definitions takes and releases it itself.
#pragma once

#include <string>
#include <vector>

#include "application/contacts/records.h"
#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/database.h"

namespace lumapost::contacts {

// Definitions of 'local' ordered by sort order, label without case, then id; only active ones
// unless `include_inactive`.
[[nodiscard]] Result<std::vector<CustomFieldDefinition>> list_contact_custom_fields(db::Connection& db,
                                                                                   bool include_inactive);
[[nodiscard]] Result<std::vector<CustomFieldDefinition>> list_custom_field_definitions(Database& database,
                                                                                      bool include_inactive);

// One definition of 'local' by id; NotFound when there is none.
[[nodiscard]] Result<CustomFieldDefinition> get_custom_field_definition(db::Connection& db, const std::string& id);

// Creates (no id) or updates a definition and audits "contact_custom_field.saved". Validation for
// a bad key ("invalid custom field key"), label ("invalid custom field label"), type ("invalid
// custom field type"), options ("select fields need at least one option", "invalid custom field
// option") or a type change ("custom field type cannot change"); Conflict "custom field key already
// exists"; NotFound for an unknown id.
[[nodiscard]] Result<CustomFieldDefinition> save_contact_custom_field(db::Connection& db,
                                                                     const SaveCustomFieldDefinitionInput& input,
                                                                     const Clock& clock);

// Deactivate and delete need `confirmed` (Validation "confirmation is required"); restore does
// not. NotFound for an unknown id. Deleting removes the field's values with it. Setting the state a
// field already has succeeds and writes nothing.
[[nodiscard]] Status deactivate_contact_custom_field(db::Connection& db, const ContactActionInput& input,
                                                     const Clock& clock);
[[nodiscard]] Status restore_contact_custom_field(db::Connection& db, const ContactActionInput& input,
                                                  const Clock& clock);
[[nodiscard]] Status permanently_delete_contact_custom_field(db::Connection& db, const ContactActionInput& input,
                                                             const Clock& clock);

}  // namespace lumapost::contacts
