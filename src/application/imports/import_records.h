// The records of the contact import: sessions, staging results and the paste input.
//
// Ordered text pairs keep a raw row in column order and a suggested mapping in field order; the
// JSON objects written from them carry no meaning in their member order.
//
// Thread-safety: plain values.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lumapost::imports {

// Name-to-text pairs in a meaningful order: a raw row (header to cell, column order) or a
// suggested mapping (field key to header, field order). Names are unique.
using TextPairs = std::vector<std::pair<std::string, std::string>>;

// Name-to-text lookups where order carries no meaning: a column mapping, a raw row being read.
using TextMap = std::map<std::string, std::string, std::less<>>;

// One row of `import_sessions` as commands see it (mapping_json, started_at and updated_at stay
// inside the module).
struct ImportSession {
  std::string id;
  std::string source_type;  // "csv", "txt", "xlsx" or "paste"
  std::optional<std::string> original_filename;
  std::string status;  // "staged", "ready", "queued", "importing", "paused", "cancelled", "completed"
  std::int64_t total_rows = 0;
  std::int64_t processed_rows = 0;
  std::int64_t valid_rows = 0;
  std::int64_t invalid_rows = 0;
  std::int64_t duplicate_rows = 0;
  std::int64_t existing_rows = 0;
  std::int64_t imported_rows = 0;
  std::int64_t skipped_rows = 0;
  std::int64_t failed_rows = 0;
  std::optional<std::string> country_calling_code;
  std::optional<std::string> job_id;
  std::int64_t created_at = 0;
  std::optional<std::int64_t> completed_at;

  bool operator==(const ImportSession&) const = default;
};

// What every staging answers: the new session, its cleaned headers, the suggested mapping and the
// raw rows of its first stored rows (at most kSampleRows).
struct StagedImport {
  ImportSession session;
  std::vector<std::string> headers;
  TextPairs suggested_mapping;
  std::vector<TextPairs> sample_rows;
};

inline constexpr std::size_t kSampleRows = 10;

// Pasted text and the name the session keeps for it (none: the session has no file name).
struct StagePasteInput {
  std::string content;
  std::optional<std::string> label;
};

// The command inputs of preparing, reviewing and starting an import, and of the duplicate list
// and the merge, as their commands decode them (the operations judge their values).
struct PrepareImportInput {
  std::string session_id;
  TextMap mapping;  // import field key or "custom:" key to header text
  std::string existing_policy;
};

struct ImportPreviewQuery {
  std::string session_id;
  std::optional<std::string> status;
  std::int64_t page = 0;
  std::int64_t page_size = 0;
};

struct ImportRowResolutionInput {
  std::string session_id;
  std::string row_id;
  std::string resolution;
};

struct StartImportInput {
  std::string session_id;
  bool confirmed = false;
  bool include_missing_required = false;  // absent reads as false
};

struct DuplicateQuery {
  std::int64_t page = 0;
  std::int64_t page_size = 0;
};

struct MergeContactsInput {
  std::string target_contact_id;
  std::string source_contact_id;
  std::vector<std::string> use_source_fields;  // absent reads as empty
  bool confirmed = false;
};

}  // namespace lumapost::imports
