/*
 * Writes contacts as delimited text: the standard columns, then one column per custom field listed
 * by list_contact_custom_fields. prepare_rows selects either the explicit ids or the rows of a
 * query filter, and write_contact_export streams a byte order mark, the header and one row per
 * contact. export_contacts checks the format before opening the file, and it holds the database
 * lock only while the rows are written.
 */
#include "application/contacts/contact_export.h"

#include <fstream>

#include "application/contacts/contact_file_columns.h"
#include "application/contacts/contact_query.h"
#include "application/contacts/contact_validation.h"
#include "application/contacts/custom_fields.h"
#include "application/contacts/delimited_writer.h"
#include "infrastructure/json/plain_reader.h"

namespace lumapost::contacts {
namespace {

// The 26 standard columns in header order, then a JSON object of custom values by definition id.
#define LP_EXPORT_VALUE(name, value) value ", "
// The macro emits each column as "value, ", so the custom-values subquery follows the last comma
// and sits at column index kContactFileColumns.size().
static constexpr char kExportSelect[] =
    "SELECT " LP_CONTACT_FILE_COLUMNS(LP_EXPORT_VALUE) "(SELECT json_group_object(v.field_definition_id, "
    "json(v.value_json)) FROM contact_custom_field_values v WHERE v.contact_id = c.id) FROM contacts c ";
#undef LP_EXPORT_VALUE

// Strings are written raw and booleans as true or false. Arrays are joined with '|' recursively,
// so ["a","b"] becomes "a|b". Null becomes empty, and numbers or objects are dumped as JSON with
// invalid UTF-8 replaced.
std::string cell_text(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  if (value.is_array()) {
    std::string joined;
    for (const auto& item : value) {
      if (!joined.empty()) joined.push_back('|');
      joined += cell_text(item);
    }
    return joined;
  }
  if (value.is_null()) return "";
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Result<db::Statement> prepare_rows(db::Connection& db, const ExportContactsInput& input) {
  // A non-empty id list takes precedence, and the query is then ignored.
  if (!input.contact_ids.empty()) {
    // Every id is checked before anything is prepared, so one bad id refuses the whole export.
    for (const auto& id : input.contact_ids) LP_TRY_STATUS(check_identifier(id));
    LP_TRY(auto rows, db.prepare(std::string(kExportSelect) +
                                 "WHERE c.workspace_id = 'local' AND c.id IN (SELECT value FROM json_each(?1)) "
                                 "ORDER BY c.display_name COLLATE NOCASE, c.id"));
    // The ids are bound as one JSON array that json_each expands, so the SQL text stays the same
    // whatever the list's length.
    rows.bind(1, nlohmann::json(input.contact_ids).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    return rows;
  }
  LP_TRY(const auto filter, ContactFilter::from_query(input.query));
  LP_TRY(auto rows, db.prepare(std::string(kExportSelect) + filter.where() + " " + filter.order_by()));
  filter.bind(rows);
  return rows;
}

}  // namespace

Result<char> export_separator(const std::string& format) {
  if (format == "csv") return ',';
  if (format == "tsv" || format == "txt") return '\t';
  return fail(AppError::validation("unsupported export format"));
}

Result<std::uint64_t> write_contact_export(db::Connection& db, const ExportContactsInput& input, std::ostream& out) {
  LP_TRY(const char separator, export_separator(input.format));
  LP_TRY(const auto fields, list_contact_custom_fields(db, false));
  LP_TRY(auto rows, prepare_rows(db, input));

  std::vector<std::string> header(kContactFileColumns.begin(), kContactFileColumns.end());
  for (const auto& field : fields) header.push_back(kCustomColumnPrefix + field.field_key);
  // The UTF-8 byte order mark goes before the header.
  out << "\xEF\xBB\xBF";
  LP_TRY_STATUS(write_delimited_row(out, header, separator));

  std::uint64_t count = 0;
  std::vector<std::string> cells;
  for (;;) {
    LP_TRY(const bool row, rows.step());
    // The returned count covers data rows only, not the header.
    if (!row) return count;
    cells.clear();
    for (int column = 0; column < static_cast<int>(kContactFileColumns.size()); ++column) {
      cells.push_back(rows.column_text(column));
    }
    // Missing or unreadable JSON falls back to an empty value, which leaves every custom cell of
    // that row empty.
    const auto values =
        json::read_json(rows.column_text(static_cast<int>(kContactFileColumns.size()))).value_or(json::Value());
    for (const auto& field : fields) {
      // Values are keyed by definition id, while the header uses field_key.
      const bool has = values.is_object() && values.contains(field.id);
      cells.push_back(has ? cell_text(values.at(field.id)) : "");
    }
    LP_TRY_STATUS(write_delimited_row(out, cells, separator));
    ++count;
  }
}

Result<FileSaveResult> export_contacts(Database& database, const ExportContactsInput& input,
                                       const std::optional<std::filesystem::path>& chosen) {
  // The format is checked first, so an unsupported format fails before any file is opened.
  LP_TRY_STATUS(export_separator(input.format));
  // No chosen path means a cancelled save: an empty name, zero rows, and nothing written.
  if (!chosen) return FileSaveResult{"", 0, true};
  // trunc empties any existing file, so a failure later in the export leaves a partial file
  // behind.
  std::ofstream file(*chosen, std::ios::binary | std::ios::trunc);
  if (!file) return fail(AppError::from_filesystem(std::make_error_code(std::errc::io_error), "open export file"));
  std::uint64_t rows = 0;
  {
    // The lock is scoped to this block and released before the flush.
    auto db = database.lock();
    LP_TRY(rows, write_contact_export(*db, input, file));
  }
  // Flushing before the check catches write errors that were still held in the stream's buffer.
  file.flush();
  if (!file) return fail(AppError::from_filesystem(std::make_error_code(std::errc::io_error), "write export file"));
  // Only the file name is returned, not the full path.
  return FileSaveResult{chosen->filename().string(), rows, false};
}

}  // namespace lumapost::contacts
