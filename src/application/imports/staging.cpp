#include "application/imports/staging.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "application/contacts/text_rules.h"
#include "application/imports/header_cleaning.h"
#include "application/imports/import_json.h"
#include "application/imports/import_sessions.h"
#include "domain/ids.h"
#include "infrastructure/text/unicode_text.h"

namespace lumapost::imports {
namespace {

constexpr char kInsertSession[] =
    "INSERT INTO import_sessions (id,workspace_id,source_type,status,mapping_json,total_rows,processed_rows,"
    "created_at,original_filename,updated_at) VALUES (?1,'local',?2,'staged',?3,0,0,?4,?5,?4)";
constexpr char kInsertRow[] =
    "INSERT INTO import_rows (id,import_session_id,row_number,raw_json,status,error_code,resolution,updated_at) "
    "VALUES (?1,?2,?3,?4,'staged',NULL,'skip',?5)";
constexpr char kSetTotalRows[] = "UPDATE import_sessions SET total_rows=?2,updated_at=?3 WHERE id=?1";

AppError import_failure(const char* detail) { return AppError::import_error(detail); }

bool is_blank(const DelimitedRecord& record) {
  return std::ranges::all_of(record.cells, [](const std::string& cell) { return contacts::trim_text(cell).empty(); });
}

// The extension after the last dot; none for a name without a dot or whose only dot leads.
std::optional<std::string> extension_of(const std::string& name) {
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return std::nullopt;
  return name.substr(dot + 1);
}

struct StagingContext {
  db::Connection& db;
  const Clock& clock;
  const std::string& session_id;
  std::int64_t staged_at;
  const std::vector<std::string>& headers;
};

// Reads the data records into rows inside the open transaction; the number of stored rows.
Result<std::int64_t> store_rows(const StagingContext& at, DelimitedReader& reader,
                                std::vector<TextPairs>& samples) {
  LP_TRY(db::CachedStatement insert, at.db.prepare_cached(kInsertRow));
  DelimitedRecord record;
  std::size_t records = 0;
  std::int64_t stored = 0;
  for (;;) {
    auto more = reader.next(record);
    if (!more) return fail(import_failure(kRowUnreadable));
    if (!*more) break;
    if (++records > kMaxDataRecords) return fail(import_failure(kTooManyRows));
    if (!record.readable) return fail(import_failure(kRowUnreadable));
    LP_TRY_STATUS(check_import_row_cells(record));
    if (is_blank(record)) continue;
    TextPairs raw = build_raw_import_row(at.headers, record.cells);
    insert->reset();
    insert->bind(1, new_uuid_v7(at.clock)).bind(2, at.session_id).bind(3, ++stored).bind(4, text_pairs_json(raw));
    insert->bind(5, at.staged_at);
    LP_TRY_STATUS(insert->run());
    if (samples.size() < kSampleRows) samples.push_back(std::move(raw));
  }
  if (stored == 0) return fail(import_failure(kNoDataRows));
  return stored;
}

}  // namespace

Result<std::vector<std::string>> check_import_column_count(std::span<const std::string> headers) {
  if (headers.empty() || headers.size() > kMaxColumns) return fail(import_failure(kColumnCount));
  return clean_import_headers(headers);
}

Status check_import_row_cells(const DelimitedRecord& record) {
  if (record.cell_count > kMaxColumns) return fail(import_failure(kTooManyCells));
  for (const std::string& cell : record.cells) {
    if (cell.find('\0') != std::string::npos || contacts::count_characters(cell) > kMaxCellCharacters) {
      return fail(import_failure(kBadCell));
    }
  }
  return {};
}

Result<StagedImport> stage_delimited_import(Database& database, const Clock& clock, ByteSource& source, char delimiter,
                                            const std::string& source_type,
                                            const std::optional<std::string>& original_filename) {
  DelimitedReader reader(source, delimiter);
  DelimitedRecord header_row;
  auto read = reader.next(header_row);
  if (!read || !header_row.readable) return fail(import_failure(kHeaderUnreadable));
  if (!*read) header_row.cells.clear();  // empty input: a header row of no headers
  if (header_row.cell_count > kMaxColumns) return fail(import_failure(kColumnCount));
  LP_TRY(std::vector<std::string> headers, check_import_column_count(header_row.cells));

  StagedImport staged;
  const std::string session_id = new_uuid_v7(clock);
  const std::int64_t staged_at = clock.now_ms();
  staged.suggested_mapping = suggest_import_mapping(headers);
  const std::string document = mapping_document_json(headers, staged.suggested_mapping);
  {
    auto db = database.lock();
    LP_TRY(db::Transaction tx, db::Transaction::begin(*db));
    LP_TRY(db::CachedStatement insert, db->prepare_cached(kInsertSession));
    insert->bind(1, session_id).bind(2, source_type).bind(3, document).bind(4, staged_at).bind(5, original_filename);
    LP_TRY_STATUS(insert->run());
    const StagingContext context{*db, clock, session_id, staged_at, headers};
    LP_TRY(const std::int64_t stored, store_rows(context, reader, staged.sample_rows));
    LP_TRY(db::CachedStatement total, db->prepare_cached(kSetTotalRows));
    total->bind(1, session_id).bind(2, stored).bind(3, staged_at);
    LP_TRY_STATUS(total->run());
    LP_TRY_STATUS(tx.commit());
  }
  LP_TRY(staged.session, get_import_session(database, session_id));
  staged.headers = std::move(headers);
  return staged;
}

Result<StagedImport> stage_import_file(Database& database, const Clock& clock, const std::filesystem::path& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);  // follows links
  if (error) return fail(AppError::from_filesystem(error, "examine import file"));
  if (!std::filesystem::is_regular_file(status)) return fail(import_failure(kFileSize));
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return fail(AppError::from_filesystem(error, "examine import file"));
  if (size < 1 || size > kMaxFileBytes) return fail(import_failure(kFileSize));
  const std::string name = path.filename().string();
  if (!is_well_formed_utf8(name)) return fail(import_failure(kFileNameNotUnicode));
  const std::optional<std::string> extension = extension_of(name);
  if (!extension) return fail(import_failure(kFileWithoutExtension));
  const std::string lowered = contacts::to_ascii_lowercase_owned(*extension);
  if (lowered == "xlsx") return fail(import_failure(kXlsxNotAvailable));
  if (lowered != "csv" && lowered != "txt") return fail(import_failure(kUnsupportedFileType));
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    return fail(AppError::from_filesystem(std::error_code(errno, std::generic_category()), "open import file"));
  }
  FileByteSource source(file);
  return stage_delimited_import(database, clock, source, lowered == "csv" ? ',' : '\t', lowered, name);
}

Result<StagedImport> stage_pasted_import(Database& database, const Clock& clock, const StagePasteInput& input) {
  if (input.content.empty() || input.content.size() > kMaxPasteBytes) return fail(import_failure(kPasteSize));
  const std::string_view first_line = std::string_view(input.content).substr(0, input.content.find('\n'));
  const auto tabs = std::ranges::count(first_line, '\t');
  const auto commas = std::ranges::count(first_line, ',');
  MemoryByteSource source(input.content);
  return stage_delimited_import(database, clock, source, tabs > commas ? '\t' : ',', "paste", input.label);
}

}  // namespace lumapost::imports
