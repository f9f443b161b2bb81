/*
 * Writes import JSON texts: ordered text pairs as objects, the mapping document, and the session
 * and staging records through the record writer. A stored raw row is read back on a fast path with
 * a pull reader that accepts only a flat object of string members. Anything else goes to the tree
 * reader and decoder, whose error text then becomes the Internal failure.
 */
#include "application/imports/import_json.h"

#include <optional>

#include "infrastructure/json/decode.h"
#include "infrastructure/json/field_writer.h"
#include "infrastructure/json/json_reader.h"
#include "infrastructure/json/pull_reader.h"

namespace lumapost::imports {
namespace {

// Returns nullopt for any input that is not a flat object of strings. This is a signal to use the
// tree reader, not an error in itself.
std::optional<TextMap> read_flat_text_object(std::string_view text) {
  json::TextPullReader reader(text);
  if (auto kind = reader.peek(); !kind || *kind != json::ValueKind::kObject) return std::nullopt;
  if (!reader.begin_object()) return std::nullopt;
  TextMap cells;
  std::string name;
  for (;;) {
    // next_member returns nullopt on a fault, false at the closing brace, and true when a member
    // name was read into name.
    const auto more = reader.next_member(name);
    if (!more) return std::nullopt;
    if (!*more) break;
    if (auto kind = reader.peek(); !kind || *kind != json::ValueKind::kString) return std::nullopt;
    auto cell = reader.read_text();
    if (!cell) return std::nullopt;
    // A repeated header is the tree reader's "duplicate field" fault.
    if (!cells.try_emplace(std::move(name), std::move(*cell)).second) return std::nullopt;
  }
  // finish must succeed, so trailing content after the object also sends the text to the tree
  // reader.
  if (!reader.finish()) return std::nullopt;
  return cells;
}

}  // namespace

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

Result<TextMap> read_raw_import_row(std::string_view text) {
  // A flat object is returned directly; non-string members, duplicates and malformed text are
  // judged by the tree reader and decoder instead.
  if (std::optional<TextMap> flat = read_flat_text_object(text)) return std::move(*flat);
  auto tree = json::read_stored_json(text);
  if (!tree) return fail(AppError::internal(tree.error()));
  TextMap raw;
  if (auto decoded = json::decode_value(*tree, raw); !decoded) return fail(AppError::internal(decoded.error()));
  return raw;
}

// Builds the stored document, e.g. headers {"Name"} with the pair Name→name give
// {"headers":["Name"],"mapping":{"Name":"name"}}.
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
  // Member names and their order here fix the session record that commands answer.
  json::write_record(
      w, s,
      LP_RECORD_ROWS(ImportSession, out<&R::id>("id"), out<&R::source_type>("sourceType"),
                     out<&R::original_filename>("originalFilename"), out<&R::status>("status"),
                     out<&R::total_rows>("totalRows"), out<&R::processed_rows>("processedRows"),
                     out<&R::valid_rows>("validRows"), out<&R::invalid_rows>("invalidRows"),
                     out<&R::duplicate_rows>("duplicateRows"), out<&R::existing_rows>("existingRows"),
                     out<&R::imported_rows>("importedRows"), out<&R::skipped_rows>("skippedRows"),
                     out<&R::failed_rows>("failedRows"), out<&R::country_calling_code>("countryCallingCode"),
                     out<&R::job_id>("jobId"), out<&R::created_at>("createdAt"), out<&R::completed_at>("completedAt")));
}

// The session is nested as its own object, and each sample row is written as an object of
// header-to-cell pairs.
void write_staged_import(json::JsonWriter& w, const StagedImport& staged) {
  json::write_record(
      w, staged,
      LP_RECORD_ROWS(StagedImport,
                     {"session", [](json::JsonWriter& w, const R& r) { write_import_session(w, r.session); }},
                     out<&R::headers>("headers"),
                     {"suggestedMapping",
                      [](json::JsonWriter& w, const R& r) { write_text_pairs(w, r.suggested_mapping); }},
                     {"sampleRows", [](json::JsonWriter& w, const R& r) {
                        w.begin_array();
                        for (const TextPairs& row : r.sample_rows) write_text_pairs(w, row);
                        w.end_array();
                      }}));
}

}  // namespace lumapost::imports
