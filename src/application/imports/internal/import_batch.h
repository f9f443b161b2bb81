// One batch of the import job: the staged rows read for it and what every write of it shares.
//
// Thread-safety: plain values, used under the database lock of the batch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "application/imports/import_records.h"
#include "application/imports/row_writer.h"
#include "domain/clock.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::imports::internal {

inline constexpr char kInvalidStagedRow[] = "INVALID_STAGED_ROW";
inline constexpr char kRowWriteFailed[] = "ROW_WRITE_FAILED";

struct BatchRow {
  std::string id;
  std::int64_t row_number = 0;
  std::string normalized_json;
  std::string status;
  std::optional<std::string> existing_contact_id;
  std::string raw_json;
};

struct BatchContext {
  db::Connection& db;
  const Clock& clock;
  std::string_view job_id;
  std::string_view session_id;
  const TextMap& mapping;
  std::int64_t at;  // the one clock read of the batch
};

// The fields the row's file gave: mapped keys whose cell is not empty. None for an unreadable raw
// row, which then changes only what its record carries.
GivenFields given_fields(const TextMap& mapping, const std::string& raw_json);

[[nodiscard]] Status mark_row_failed(const BatchContext& b, const BatchRow& row, std::string_view code);
[[nodiscard]] Status mark_row_imported(const BatchContext& b, const BatchRow& row, std::string_view contact_id);

}  // namespace lumapost::imports::internal
