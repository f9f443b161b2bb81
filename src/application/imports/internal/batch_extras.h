// What a set-based batch writes after its contacts and phones: tag memberships, custom values,
// notes, the rows' audit rows and the import rows' marks, collected row by row in row order and
// written by one statement per table (from a TEMP table of the batch), so that the batch
// pays one search-index flush for its notes instead of one per note.
//
// The rows come out as write_import_row writes them: the same memberships (a repeated one
// ignored), values (an existing one replaced), notes and audit rows, in the same order.
//
// Thread-safety: under the caller's database lock, inside the batch's transaction.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "application/audit/audit_log.h"
#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::imports::internal {

class BatchExtras {
 public:
  // `session_id` names the import in every audit row's summary.
  explicit BatchExtras(std::string_view session_id);

  void add_membership(std::string_view contact_id, std::string_view tag_id);
  void add_custom_value(std::string_view contact_id, std::string_view field_id, std::string_view value_json);
  void add_note(std::string id, std::string_view contact_id, std::string_view body);
  // The row's "contact_import.created" or "contact_import.updated" audit row.
  void add_audit(std::string contact_id, bool updates);
  void add_imported_mark(std::string_view row_id, std::string_view contact_id);

  // Writes everything collected at `at`; nothing remains collected afterwards.
  [[nodiscard]] Status write(db::Connection& db, const Clock& clock, std::int64_t at);

 private:
  std::string summary_;
  // Each entry: the columns of one row, in the order of its statement's JSON array.
  std::vector<std::vector<std::string>> memberships_;
  std::vector<std::vector<std::string>> values_;
  std::vector<std::vector<std::string>> notes_;
  std::vector<std::vector<std::string>> marks_;
  std::vector<std::pair<std::string, bool>> audits_;  // contact id, updates
};

}  // namespace lumapost::imports::internal
