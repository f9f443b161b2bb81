// The import's one-row reads: each prepares its statement through the connection's cache,
// binds its parameters in order (an absent optional as NULL), steps once and maps the first row
// with strict column types (a text where an integer is read, or a NULL where a value is required,
// is a database error). "No row" is a value (nullopt) for the caller to judge; the counts always
// have one. None of them writes.
//
// Thread-safety: under the caller's database lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application/imports/import_records.h"
#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::imports {

// One row of import_rows, its JSON texts unparsed.
struct StoredImportRow {
  std::string id;
  std::int64_t row_number = 0;
  std::string raw_json;
  std::optional<std::string> normalized_json;
  std::string status;
  std::optional<std::string> error_code;
  std::optional<std::int64_t> duplicate_of_row_number;
  std::optional<std::string> existing_contact_id;
  std::optional<std::string> imported_contact_id;
  std::string resolution;

  bool operator==(const StoredImportRow&) const = default;
};

struct JobControlFlags {
  bool pause_requested = false;
  bool cancel_requested = false;
};

struct ActiveCustomField {
  std::string id;
  std::string field_type;
  std::string options_json;
};

struct DuplicateCandidate {
  std::string id;
  std::string display_name;
  std::optional<std::string> phone;  // primary phone as entered, else the oldest
  std::optional<std::string> email;
  std::optional<std::string> company;
  std::vector<std::string> tags;
};

struct DuplicatePairRow {
  std::string first_id;
  std::string second_id;
  std::string identity_type;  // "phone" or "email"
  std::string identity_display;
};

struct DuplicatePair {
  std::string identity_type;
  std::string identity_display;
  DuplicateCandidate first;
  DuplicateCandidate second;
};

// Maps a row that selected the ten StoredImportRow columns first, in record order.
[[nodiscard]] Result<StoredImportRow> map_stored_import_row(const db::Statement& row);

// `status` none counts every row of the session.
[[nodiscard]] Result<std::int64_t> count_import_rows_by_status(db::Connection& db, std::string_view session_id,
                                                               std::optional<std::string_view> status);
[[nodiscard]] Result<std::optional<ImportSession>> load_import_session_record(db::Connection& db,
                                                                              std::string_view session_id);
[[nodiscard]] Result<std::optional<StoredImportRow>> load_import_row_record(db::Connection& db,
                                                                            std::string_view row_id);
// None when the session is absent or neither staged nor ready.
[[nodiscard]] Result<std::optional<std::string>> load_import_mapping_json(db::Connection& db,
                                                                          std::string_view session_id);
[[nodiscard]] Result<std::optional<std::string>> load_import_session_status(db::Connection& db,
                                                                            std::string_view session_id);
// Rows the job will write: valid or invalid with resolution create, existing with update.
[[nodiscard]] Result<std::int64_t> count_import_rows_to_write(db::Connection& db, std::string_view session_id);
// An active, unmerged contact of 'local' with that phone identifier or, when `email` is given,
// that e-mail (trimmed, ASCII case ignored); a phone match first, then the smaller id.
[[nodiscard]] Result<std::optional<std::string>> find_existing_contact_id(db::Connection& db,
                                                                          std::string_view normalized_phone,
                                                                          std::optional<std::string_view> email);
[[nodiscard]] Result<std::optional<JobControlFlags>> read_job_control_flags(db::Connection& db,
                                                                            std::string_view job_id);
// 0 when the job has no checkpoint.
[[nodiscard]] Result<std::int64_t> last_checkpoint_sequence(db::Connection& db, std::string_view job_id);
// Names compared with ASCII case ignored.
[[nodiscard]] Result<std::optional<std::string>> find_lead_source_id_by_name(db::Connection& db,
                                                                             std::string_view name);
[[nodiscard]] Result<std::optional<std::string>> find_tag_id_by_name(db::Connection& db, std::string_view name);
[[nodiscard]] Result<std::optional<ActiveCustomField>> find_active_custom_field_by_key(db::Connection& db,
                                                                                       std::string_view field_key);
[[nodiscard]] Result<std::int64_t> count_imported_import_rows(db::Connection& db, std::string_view session_id);
[[nodiscard]] Result<std::int64_t> count_failed_import_rows(db::Connection& db, std::string_view session_id);
[[nodiscard]] Result<std::optional<DuplicateCandidate>> load_duplicate_candidate_row(db::Connection& db,
                                                                                     std::string_view contact_id);
[[nodiscard]] Result<bool> contact_is_active_unmerged(db::Connection& db, std::string_view contact_id);

// Each pair row's two candidates, in order; a contact that is gone fails the whole list with a
// database error, and the first failure is returned.
[[nodiscard]] Result<std::vector<DuplicatePair>> load_duplicate_pair_candidates(db::Connection& db,
                                                                                const std::vector<DuplicatePairRow>& rows);

}  // namespace lumapost::imports
