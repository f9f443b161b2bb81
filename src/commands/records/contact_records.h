// Argument records of the contact commands.
//
// The records themselves are the contacts module's (application/contacts/records.h); this file
// gives them their field tables (declared in the module's namespace, so the records nested in
// one another, `ContactCustomValueInput` and the export's `ContactQuery`, decode by argument
// lookup too) and names them for the command table with `NamedRecord`.
//
// Thread-safety: the tables are immutable; decoding is stateless.
#pragma once

#include <string_view>
#include <type_traits>

#include "application/contacts/records.h"
#include "commands/records/named_record.h"
#include "infrastructure/json/decode.h"

namespace lumapost::contacts {

const json::RecordTable<ContactCustomValueInput>& record_table(std::type_identity<ContactCustomValueInput>);
const json::RecordTable<ContactQuery>& record_table(std::type_identity<ContactQuery>);
const json::RecordTable<CreateContactInput>& record_table(std::type_identity<CreateContactInput>);
const json::RecordTable<UpdateContactInput>& record_table(std::type_identity<UpdateContactInput>);
const json::RecordTable<ContactActionInput>& record_table(std::type_identity<ContactActionInput>);
const json::RecordTable<BulkContactActionInput>& record_table(std::type_identity<BulkContactActionInput>);
const json::RecordTable<SaveCustomFieldDefinitionInput>& record_table(
    std::type_identity<SaveCustomFieldDefinitionInput>);
const json::RecordTable<ExportContactsInput>& record_table(std::type_identity<ExportContactsInput>);

}  // namespace lumapost::contacts

namespace lumapost {

using ContactQuery = NamedRecord<contacts::ContactQuery, "ContactQuery">;
using CreateContactInput = NamedRecord<contacts::CreateContactInput, "CreateContactInput">;
using UpdateContactInput = NamedRecord<contacts::UpdateContactInput, "UpdateContactInput">;
using ContactActionInput = NamedRecord<contacts::ContactActionInput, "ContactActionInput">;
using BulkContactActionInput = NamedRecord<contacts::BulkContactActionInput, "BulkContactActionInput">;
using SaveCustomFieldDefinitionInput =
    NamedRecord<contacts::SaveCustomFieldDefinitionInput, "SaveCustomFieldDefinitionInput">;
using ExportContactsInput = NamedRecord<contacts::ExportContactsInput, "ExportContactsInput">;

}  // namespace lumapost
