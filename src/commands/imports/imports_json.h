// Argument records of the import commands (the import module's own structs) and the writers of
// their results.
//
// Thread-safety: the tables are immutable; decoding and writing are stateless.
#pragma once

#include <type_traits>

#include "application/imports/contact_merge.h"
#include "application/imports/duplicate_pairs.h"
#include "application/imports/import_records.h"
#include "application/imports/preview.h"
#include "application/imports/start.h"
#include "commands/common/page.h"
#include "infrastructure/json/decode.h"
#include "infrastructure/json/json_writer.h"

namespace lumapost::imports {

const json::RecordTable<StagePasteInput>& record_table(std::type_identity<StagePasteInput>);
const json::RecordTable<PrepareImportInput>& record_table(std::type_identity<PrepareImportInput>);
const json::RecordTable<ImportPreviewQuery>& record_table(std::type_identity<ImportPreviewQuery>);
const json::RecordTable<ImportRowResolutionInput>& record_table(std::type_identity<ImportRowResolutionInput>);
// The array form takes two or three elements: `includeMissingRequired` may be left off.
const json::RecordTable<StartImportInput>& record_table(std::type_identity<StartImportInput>);
const json::RecordTable<DuplicateQuery>& record_table(std::type_identity<DuplicateQuery>);
const json::RecordTable<MergeContactsInput>& record_table(std::type_identity<MergeContactsInput>);

void write_json(json::JsonWriter& w, const ImportSession& session);
void write_json(json::JsonWriter& w, const StagedImport& staged);
// The duplicate list is a Page (commands/common/page.h): data, total, page, pageSize.
void write_json(json::JsonWriter& w, const DuplicatePair& pair);
void write_json(json::JsonWriter& w, const DuplicateCandidate& candidate);
void write_json(json::JsonWriter& w, const MergeContactsResult& result);
// `raw` is the stored text as read; `normalized` the record or null.
void write_json(json::JsonWriter& w, const ImportRow& row);
void write_json(json::JsonWriter& w, const ImportPreview& preview);
void write_json(json::JsonWriter& w, const StartImportResult& result);

}  // namespace lumapost::imports
