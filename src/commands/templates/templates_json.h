// Argument records of the reply-template commands, and the writers of their results.
//
// The records are the templates module's (application/templates/template_records.h); this file
// gives them their field tables, declared in the module's namespace so they decode by argument
// lookup. Each table names its record for the command table. `metaTemplateConfig` is any JSON
// value: optional in SaveReplyTemplateInput (null = not given), required in
// UpdateTemplateMappingInput (null is a value).
//
// Thread-safety: the tables are immutable; decoding and writing are stateless.
#pragma once

#include <type_traits>

#include "application/templates/template_records.h"
#include "commands/common/page.h"
#include "infrastructure/json/decode.h"
#include "infrastructure/json/json_writer.h"

namespace lumapost::templates {

const json::RecordTable<SaveReplyTemplateInput>& record_table(std::type_identity<SaveReplyTemplateInput>);
const json::RecordTable<ReplyTemplateQuery>& record_table(std::type_identity<ReplyTemplateQuery>);
const json::RecordTable<ReplyTemplateActionInput>& record_table(std::type_identity<ReplyTemplateActionInput>);
const json::RecordTable<PreviewReplyTemplateInput>& record_table(std::type_identity<PreviewReplyTemplateInput>);
const json::RecordTable<UpdateTemplateMappingInput>& record_table(std::type_identity<UpdateTemplateMappingInput>);

// Members in the records' declared order.
void write_json(json::JsonWriter& w, const ReusableAttachmentRecord& r);
void write_json(json::JsonWriter& w, const ReplyTemplateRecord& r);
void write_json(json::JsonWriter& w, const ReplyTemplatePage& page);
void write_json(json::JsonWriter& w, const ReplyTemplatePreview& p);

}  // namespace lumapost::templates
