// Writing the results of the contact commands: `ContactRecord` and `CustomFieldDefinition` (with
// their keys in the order the contacts module declares them), and the module's page, bulk and
// export results carried over onto the shared result records (`ContactPage`, `BulkContactActionResult`,
// `FileSaveResult`), so each shape has one writer.
//
// Thread-safety: stateless.
#pragma once

#include <nlohmann/json.hpp>

#include "application/contacts/records.h"
#include "commands/results/page.h"
#include "commands/results/result_writer.h"
#include "commands/results/small_results.h"

namespace lumapost::contacts {

void write_json(json::JsonWriter& w, const ContactCustomValueInput& v);
void write_json(json::JsonWriter& w, const ContactRecord& r);
void write_json(json::JsonWriter& w, const CustomFieldDefinition& d);

}  // namespace lumapost::contacts

namespace lumapost {

// Any stored JSON value (a custom field's value) by the writer's rules.
void write_json_value(json::JsonWriter& w, const nlohmann::json& value);

ContactPage<contacts::ContactRecord> to_result(contacts::ContactPage page);
BulkContactActionResult to_result(const contacts::BulkContactActionResult& result);
FileSaveResult to_result(contacts::FileSaveResult result);

}  // namespace lumapost
