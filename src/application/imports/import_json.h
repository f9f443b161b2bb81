// The JSON texts of the import records: the stored raw row and mapping document, and the
// session and staging records as commands answer them (members in record order, absent values
// as null, integers as numbers).
//
// Thread-safety: pure functions.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "application/imports/import_records.h"
#include "domain/app_error.h"
#include "infrastructure/json/json_writer.h"

namespace lumapost::imports {

// {"Name":"Ann","Phone":""}: one member per pair, in their order.
void write_text_pairs(json::JsonWriter& w, const TextPairs& pairs);
std::string text_pairs_json(const TextPairs& pairs);

// A stored raw row read back into its cells by header. Staged rows are flat objects of texts,
// read straight into the map; anything else (or a fault) goes through the tree reader, so an
// unreadable row fails (Internal) with the reader's own words.
[[nodiscard]] Result<TextMap> read_raw_import_row(std::string_view text);

// {"headers":[...],"mapping":{...}}: what staging stores in mapping_json.
std::string mapping_document_json(std::span<const std::string> headers, const TextPairs& mapping);

void write_import_session(json::JsonWriter& w, const ImportSession& session);
void write_staged_import(json::JsonWriter& w, const StagedImport& staged);

}  // namespace lumapost::imports
