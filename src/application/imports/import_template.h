// The contact import template: a ready-to-fill import file of one header row (the 26 standard
// contact file columns, then "custom:" plus the key of each active custom field in list order)
// and one sample row, UTF-8 with a byte-order mark, every field quoted, each row ending in CR LF.
//
// The file replaces the destination in one step (platform/replace_file.h): a failed save leaves
// an existing file as it was and no temporary file behind.
//
// Thread-safety: takes the database lock only while the custom fields are read; the caller must
// not hold it.
#pragma once

#include <filesystem>
#include <string>

#include "application/contacts/records.h"
#include "domain/app_error.h"
#include "infrastructure/database/database.h"

namespace lumapost::imports {

inline constexpr const char* kTemplateFormat = "contact template format must be csv or txt";
inline constexpr const char* kTemplateFallbackName = "lumapost-contact-import-template.csv";

// `extension` "csv" (comma-separated) or "txt" (tab-separated), else Validation kTemplateFormat.
// Answers the destination's file name (kTemplateFallbackName when it has none or it is not valid
// UTF-8), rows 1, not cancelled. Failures: the database kinds reading the custom fields (no file
// is touched), Filesystem writing the file.
[[nodiscard]] Result<contacts::FileSaveResult> build_contact_import_template(Database& database,
                                                                             const std::filesystem::path& destination,
                                                                             const std::string& extension);

// The two rows of the template for these active custom field keys.
[[nodiscard]] std::string contact_import_template_text(const std::vector<std::string>& custom_keys, char separator);

}  // namespace lumapost::imports
