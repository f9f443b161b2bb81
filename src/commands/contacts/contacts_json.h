// Argument records of the contact commands.
//
// The records themselves are the contacts module's (application/contacts/records.h); this file
// gives them their field tables (declared in the module's namespace, so the records nested in
// one another, `ContactCustomValueInput` and the export's `ContactQuery`, decode by argument
// lookup too). Each table names its record for the command table.
//
// Thread-safety: the tables are immutable; decoding is stateless.
//
// Writing the results of the contact commands: `ContactRecord`, `CustomFieldDefinition` and
// `ContactPage` (with their keys in the order the contacts module declares them), and the module's
// bulk and export results carried over onto the shared result records (`BulkContactActionResult`,
// `FileSaveResult`), so each shape has one writer.
//
// Thread-safety: stateless.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>
#include <type_traits>

#include "application/contacts/records.h"
#include "commands/common/page.h"
#include "commands/common/result_writer.h"
#include "commands/common/small_results.h"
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


namespace lumapost::contacts {

void write_json(json::JsonWriter& w, const ContactCustomValueInput& v);
void write_json(json::JsonWriter& w, const ContactRecord& r);
void write_json(json::JsonWriter& w, const CustomFieldDefinition& d);
void write_json(json::JsonWriter& w, const ContactPage& p);

}  // namespace lumapost::contacts

namespace lumapost {

// Any stored JSON value (a custom field's value) by the writer's rules.
void write_json_value(json::JsonWriter& w, const nlohmann::json& value);

BulkContactActionResult to_result(const contacts::BulkContactActionResult& result);
FileSaveResult to_result(contacts::FileSaveResult result);

}  // namespace lumapost
