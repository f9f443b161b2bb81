// Result records with their own keys that several features return.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commands/common/result_writer.h"

namespace lumapost {

// Answer of `export_contacts` and `download_contact_import_template`. `downloadUrl` follows the
// three members only where the file waits for the page to fetch it (the headless mode's browser
// download); a save through the dialog answers the three alone.
struct FileSaveResult {
  std::string file_name;
  std::uint64_t rows = 0;
  bool cancelled = false;
  std::optional<std::string> download_url;
};
void write_json(json::JsonWriter& w, const FileSaveResult& r);
std::string serialize_file_save_result(const FileSaveResult& r);

// Answer of `bulk_contact_action`.
struct BulkContactActionResult {
  std::uint64_t affected = 0;
};
void write_json(json::JsonWriter& w, const BulkContactActionResult& r);

// Answer of `merge_contacts`.
struct ContactMergeResult {
  std::string target_contact_id;
  std::string source_contact_id;
  std::int64_t moved_records = 0;
};
void write_json(json::JsonWriter& w, const ContactMergeResult& r);

// Answer of `contact_sync_run` and `contact_sync_poll`.
struct ContactSyncResult {
  std::uint64_t published = 0;
  std::uint64_t applied = 0;
  std::uint64_t archived = 0;
  std::uint64_t deleted = 0;
  std::uint64_t skipped = 0;
  std::int64_t completed_at = 0;
};
void write_json(json::JsonWriter& w, const ContactSyncResult& r);

}  // namespace lumapost
