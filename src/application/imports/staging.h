// Staging: a chosen file or pasted text becomes one import session of raw rows, with cleaned
// headers and a suggested mapping, without interpreting any value.
//
// The header row is read and cleaned before the database lock is taken. From the session insert
// to the commit the lock and one transaction are held while the rest of the input is read, so a
// failed staging leaves no session and no row behind. Blank records (every cell blank after
// trimming) are not stored and take no row number, but count toward the 100,000-record limit.
// The session is read back under a fresh lock after the commit.
//
// Failures: Import with one of the texts below, Filesystem when the file cannot be examined or
// read, the database kinds while writing.
//
// Thread-safety: takes the database lock itself; the caller must not hold it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "application/imports/delimited_reader.h"
#include "application/imports/import_records.h"
#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/database.h"

namespace lumapost::imports {

inline constexpr const char* kFileSize = "the import file must be between 1 byte and 50 MB";
inline constexpr const char* kFileNameNotUnicode = "the import file name must be valid Unicode";
inline constexpr const char* kFileWithoutExtension = "the import file requires an extension";
inline constexpr const char* kUnsupportedFileType = "only CSV, tab-separated TXT, and XLSX contact imports are supported";
inline constexpr const char* kPasteSize = "pasted data must be between 1 byte and 5 MB";
inline constexpr const char* kHeaderUnreadable = "the header row could not be read";
inline constexpr const char* kColumnCount = "imports require 1 to 100 columns";
inline constexpr const char* kTooManyRows = "an import is limited to 100,000 data rows";
inline constexpr const char* kRowUnreadable = "a delimited row could not be read safely";
inline constexpr const char* kTooManyCells = "an import row has too many columns";
inline constexpr const char* kBadCell = "an import cell is too large or contains invalid text";
inline constexpr const char* kNoDataRows = "the import contains no data rows";

inline constexpr std::uintmax_t kMaxFileBytes = 50ull * 1024 * 1024;
inline constexpr std::size_t kMaxPasteBytes = 5 * 1024 * 1024;
inline constexpr std::size_t kMaxColumns = 100;
inline constexpr std::size_t kMaxCellCharacters = 20'000;
inline constexpr std::size_t kMaxDataRecords = 100'000;

// The file gate (metadata following links, a regular file of 1 byte to 50 MB, a Unicode name
// with an extension), then by the ASCII-lower-cased extension: "csv" comma-separated, "txt"
// tab-separated, "xlsx" a workbook (xlsx_staging.h): exactly "xlsx" is read as XLSX only, another
// casing by whichever workbook format opens.
[[nodiscard]] Result<StagedImport> stage_import_file(Database& database, const Clock& clock,
                                                     const std::filesystem::path& path);

// 1 byte to 5 MB of UTF-8; tab-separated when the first line holds more tabs than commas, else
// comma-separated; source type "paste", the label as the file name.
[[nodiscard]] Result<StagedImport> stage_pasted_import(Database& database, const Clock& clock,
                                                       const StagePasteInput& input);

// The staging steps over any byte source.
[[nodiscard]] Result<StagedImport> stage_delimited_import(Database& database, const Clock& clock, ByteSource& source,
                                                          char delimiter, const std::string& source_type,
                                                          const std::optional<std::string>& original_filename);

// 1 to 100 headers (else kColumnCount), then clean_import_headers.
[[nodiscard]] Result<std::vector<std::string>> check_import_column_count(std::span<const std::string> headers);

// At most 100 cells (kTooManyCells); each at most 20,000 characters and without NUL (kBadCell).
[[nodiscard]] Status check_import_row_cells(const DelimitedRecord& record);

}  // namespace lumapost::imports
