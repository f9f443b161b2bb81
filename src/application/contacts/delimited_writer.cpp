/*
 * Writes one quoted delimited record to a stream and guards fields that spreadsheets could read as
 * formulas.
 */
#include "application/contacts/delimited_writer.h"

#include <system_error>

namespace lumapost::contacts {
namespace {

bool starts_like_formula(const std::string& field) {
  if (field.empty()) return false;
  const char c = field.front();
  return c == '\t' || c == '\r' || c == '+' || c == '-' || c == '=' || c == '@';
}

}  // namespace

// The row is built in memory and written in one call. For example, =1"2 becomes "'=1""2", an empty
// field becomes "", and no fields gives only CR LF.
Status write_delimited_row(std::ostream& out, const std::vector<std::string>& fields, char separator) {
  std::string row;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) row.push_back(separator);
    row.push_back('"');
    if (starts_like_formula(fields[i])) row.push_back('\'');
    for (const char c : fields[i]) {
      if (c == '"') row.push_back('"');
      row.push_back(c);
    }
    row.push_back('"');
  }
  row += "\r\n";
  out.write(row.data(), static_cast<std::streamsize>(row.size()));
  if (!out) return fail(AppError::from_filesystem(std::make_error_code(std::errc::io_error), "write delimited row"));
  return {};
}

}  // namespace lumapost::contacts
