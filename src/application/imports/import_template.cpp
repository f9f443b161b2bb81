/*
 * Builds the contact import template as text and saves it to a chosen path.
 * contact_import_template_text adds one "custom:" column per key after the standard columns, pads
 * the sample row with an empty cell for each, and writes both rows through the delimited writer.
 * build_contact_import_template checks the extension, reads the active custom field keys, writes
 * the text in one replacement and reports the saved name.
 */
#include "application/imports/import_template.h"

#include <array>
#include <sstream>

#include "application/contacts/contact_file_columns.h"
#include "application/contacts/custom_fields.h"
#include "application/contacts/delimited_writer.h"
#include "infrastructure/text/unicode_text.h"
#include "platform/replace_file.h"

namespace lumapost::imports {
namespace {

// The sample row, column for column with kContactFileColumns.
constexpr std::array<const char*, 26> kSampleValues = {
    "Aisha",           "Rahman",     "Aisha Rahman", "false",        "aisha@example.com",
    "+60123456789",    "12 Example Street", "50000", "Malaysia",     "MY",
    "Example Sdn Bhd", "Marketing Manager", "1990-01-15", "English", "en",
    "MYR",             "TAX-001",    "Manual entry", "unknown",      "UTF-8 text; phone is required when importing",
    "customer",        "",           "",             "30",           "false",
    "active"};
// A column added to kContactFileColumns without a sample value stops the build here, so the header
// and sample rows start with equal widths.
static_assert(kSampleValues.size() == contacts::kContactFileColumns.size());

// Only the last path component is reported; a destination with an empty file name, or one that is
// not valid UTF-8, reports kTemplateFallbackName instead.
std::string file_name_of(const std::filesystem::path& destination) {
  const std::string name = destination.filename().string();
  return name.empty() || !is_well_formed_utf8(name) ? kTemplateFallbackName : name;
}

}  // namespace

std::string contact_import_template_text(const std::vector<std::string>& custom_keys, char separator) {
  std::vector<std::string> header(contacts::kContactFileColumns.begin(), contacts::kContactFileColumns.end());
  std::vector<std::string> sample(kSampleValues.begin(), kSampleValues.end());
  for (const std::string& key : custom_keys) {
    // Each key adds a header and an empty sample cell, so keys {a, b} give 28 columns in both
    // rows.
    header.push_back(contacts::kCustomColumnPrefix + key);
    sample.emplace_back();
  }
  std::ostringstream out;
  out << "\xEF\xBB\xBF";
  ignore_error(contacts::write_delimited_row(out, header, separator), "a string stream does not fail");
  ignore_error(contacts::write_delimited_row(out, sample, separator), "a string stream does not fail");
  // Moving out of the stream takes its buffer rather than copying it.
  return std::move(out).str();
}

Result<contacts::FileSaveResult> build_contact_import_template(Database& database,
                                                               const std::filesystem::path& destination,
                                                               const std::string& extension) {
  // Checked before any read or write, so a bad extension touches neither the database nor the
  // file; the match is exact, so "CSV" fails.
  if (extension != "csv" && extension != "txt") return fail(AppError::validation(kTemplateFormat));
  LP_TRY(const std::vector<contacts::CustomFieldDefinition> fields,
         contacts::list_custom_field_definitions(database, false));
  std::vector<std::string> keys;
  for (const auto& field : fields) keys.push_back(field.field_key);
  // The extension argument alone picks the separator, "txt" tabs and "csv" commas; the
  // destination's own suffix plays no part.
  const std::string text = contact_import_template_text(keys, extension == "txt" ? '\t' : ',');
  if (auto replaced = replace_file(destination, text); !replaced) {
    // The message is the failing step's name from replace_file with " template file" appended.
    return fail(AppError::from_filesystem(replaced.error().code, std::string(replaced.error().step) + " template file"));
  }
  // The reported name comes from the destination path, not from a reading of the written file.
  return contacts::FileSaveResult{file_name_of(destination), 1, false};
}

}  // namespace lumapost::imports
