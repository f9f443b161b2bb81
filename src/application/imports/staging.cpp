/*
 * Turns a file path or pasted text into a staged import. The file gate checks the file's metadata
 * and name, then routes by extension: workbooks go to stage_xlsx_import, and delimited text goes
 * to stage_delimited_import. Pasted text picks its delimiter from its first line and takes the
 * same delimited path. The delimited path reads and cleans the header row itself. It then hands
 * internal::store_staged_import a RecordSource lambda that pulls the remaining records from the
 * same reader, so the reader must stay alive for that whole call.
 */
#include "application/imports/staging.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "application/imports/header_cleaning.h"
#include "application/imports/internal/staging_steps.h"
#include "application/imports/xlsx_staging.h"
#include "infrastructure/text/text_rules.h"
#include "infrastructure/text/unicode_text.h"

namespace lumapost::imports {
namespace {

AppError import_failure(const char* detail) { return AppError::import_error(detail); }

// The extension after the last dot; none for a name without a dot or whose only dot leads.
std::optional<std::string> extension_of(const std::string& name) {
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return std::nullopt;
  return name.substr(dot + 1);
}

}  // namespace

Result<std::vector<std::string>> check_import_column_count(std::span<const std::string> headers) {
  if (headers.empty() || headers.size() > kMaxColumns) return fail(import_failure(kColumnCount));
  return clean_import_headers(headers);
}

Status check_import_row_cells(const DelimitedRecord& record) {
  // This checks the count the reader reports, not only the number of cells kept in `cells`.
  if (record.cell_count > kMaxColumns) return fail(import_failure(kTooManyCells));
  for (const std::string& cell : record.cells) {
    // Counts code points rather than bytes, so 20,000 multibyte characters still pass.
    if (cell.find('\0') != std::string::npos || count_code_points(cell) > kMaxCellCharacters) {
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
  // Input with no record at all leaves no headers, so check_import_column_count then fails with
  // kColumnCount.
  if (!*read) header_row.cells.clear();  // empty input: a header row of no headers
  if (header_row.cell_count > kMaxColumns) return fail(import_failure(kColumnCount));
  LP_TRY(std::vector<std::string> headers, check_import_column_count(header_row.cells));

  // Read failures on later records become kRowUnreadable. `true` means `record` was filled;
  // `false` means the input has ended.
  const internal::RecordSource next = [&reader](DelimitedRecord& record) -> Result<bool> {
    auto more = reader.next(record);
    if (!more) return fail(import_failure(kRowUnreadable));
    return *more;
  };
  return internal::store_staged_import(database, clock, std::move(headers), next, source_type, original_filename);
}

Result<StagedImport> stage_import_file(Database& database, const Clock& clock, const std::filesystem::path& path) {
  std::error_code error;
  // Because links are followed, a symbolic link to a regular file is accepted. Directories and
  // other non-regular targets fail below with the kFileSize text.
  const auto status = std::filesystem::status(path, error);  // follows links
  if (error) return fail(AppError::from_filesystem(error, "examine import file"));
  if (!std::filesystem::is_regular_file(status)) return fail(import_failure(kFileSize));
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return fail(AppError::from_filesystem(error, "examine import file"));
  // An empty file (size 0) fails here, before its extension is looked at.
  if (size < 1 || size > kMaxFileBytes) return fail(import_failure(kFileSize));
  const std::string name = path.filename().string();
  if (!is_well_formed_utf8(name)) return fail(import_failure(kFileNameNotUnicode));
  const std::optional<std::string> extension = extension_of(name);
  if (!extension) return fail(import_failure(kFileWithoutExtension));
  const std::string lowered = ascii_lowercase(*extension);
  if (lowered == "xlsx") {
    // "XLSX" or "Xlsx" lowers to "xlsx" but differs from it, so these casings get kDetect.
    const auto format = *extension == "xlsx" ? spreadsheet::WorkbookFormat::kXlsx : spreadsheet::WorkbookFormat::kDetect;
    return stage_xlsx_import(database, clock, path, name, format);
  }
  if (lowered != "csv" && lowered != "txt") return fail(import_failure(kUnsupportedFileType));
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    return fail(AppError::from_filesystem(std::error_code(errno, std::generic_category()), "open import file"));
  }
  FileByteSource source(file);
  // The source type is the lowered extension, "csv" or "txt", and only "csv" is comma-separated.
  return stage_delimited_import(database, clock, source, lowered == "csv" ? ',' : '\t', lowered, name);
}

Result<StagedImport> stage_pasted_import(Database& database, const Clock& clock, const StagePasteInput& input) {
  if (input.content.empty() || input.content.size() > kMaxPasteBytes) return fail(import_failure(kPasteSize));
  // With no newline, find returns npos and substr keeps the whole text. For a first line "a\tb,c"
  // the counts tie at 1 and 1, so commas win.
  const std::string_view first_line = std::string_view(input.content).substr(0, input.content.find('\n'));
  const auto tabs = std::ranges::count(first_line, '\t');
  const auto commas = std::ranges::count(first_line, ',');
  MemoryByteSource source(input.content);
  return stage_delimited_import(database, clock, source, tabs > commas ? '\t' : ',', "paste", input.label);
}

}  // namespace lumapost::imports
