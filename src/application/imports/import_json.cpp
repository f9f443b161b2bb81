#include "application/imports/import_json.h"

namespace lumapost::imports {

void write_text_pairs(json::JsonWriter& w, const TextPairs& pairs) {
  w.begin_object();
  for (const auto& [name, text] : pairs) w.key(name).value(text);
  w.end_object();
}

std::string text_pairs_json(const TextPairs& pairs) {
  json::JsonWriter w;
  write_text_pairs(w, pairs);
  return std::move(w).take();
}

std::string mapping_document_json(std::span<const std::string> headers, const TextPairs& mapping) {
  json::JsonWriter w;
  w.begin_object().key("headers").begin_array();
  for (const std::string& header : headers) w.value(header);
  w.end_array().key("mapping");
  write_text_pairs(w, mapping);
  w.end_object();
  return std::move(w).take();
}

void write_import_session(json::JsonWriter& w, const ImportSession& s) {
  w.begin_object()
      .key("id").value(s.id)
      .key("sourceType").value(s.source_type)
      .key("originalFilename").value(s.original_filename)
      .key("status").value(s.status)
      .key("totalRows").value(s.total_rows)
      .key("processedRows").value(s.processed_rows)
      .key("validRows").value(s.valid_rows)
      .key("invalidRows").value(s.invalid_rows)
      .key("duplicateRows").value(s.duplicate_rows)
      .key("existingRows").value(s.existing_rows)
      .key("importedRows").value(s.imported_rows)
      .key("skippedRows").value(s.skipped_rows)
      .key("failedRows").value(s.failed_rows)
      .key("countryCallingCode").value(s.country_calling_code)
      .key("jobId").value(s.job_id)
      .key("createdAt").value(s.created_at)
      .key("completedAt").value(s.completed_at)
      .end_object();
}

void write_staged_import(json::JsonWriter& w, const StagedImport& staged) {
  w.begin_object().key("session");
  write_import_session(w, staged.session);
  w.key("headers").begin_array();
  for (const std::string& header : staged.headers) w.value(header);
  w.end_array().key("suggestedMapping");
  write_text_pairs(w, staged.suggested_mapping);
  w.key("sampleRows").begin_array();
  for (const TextPairs& row : staged.sample_rows) write_text_pairs(w, row);
  w.end_array().end_object();
}

}  // namespace lumapost::imports
