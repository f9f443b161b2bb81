// The contact export to CSV or tab-separated text: a header of the 26 standard columns and one
// "custom:<key>" column per active custom field (in list order), then one row per contact.
//
// Rows: the listed `contactIds` (any state, name order) when there are any, otherwise every
// contact matching `query` in its sort order across all pages (`page`/`pageSize` are ignored).
// Flags are "true"/"false"; `lifecycle_state` is "active", "archived" or "deleted", the values
// the import reads back; multi-select values are joined by "|". The file starts with a UTF-8
// byte-order mark, as the import template does, so spreadsheet programs read it as UTF-8.
//
// Thread-safety: write_contact_export assumes the database lock held; export_contacts takes it
// only while reading and writing, never while a dialog is open.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>

#include "application/contacts/records.h"
#include "domain/app_error.h"
#include "infrastructure/database/database.h"

namespace lumapost::contacts {

// Validation "unsupported export format" unless `format` is "csv", "tsv" or "txt"; otherwise the
// column separator.
[[nodiscard]] Result<char> export_separator(const std::string& format);

// Writes the export to `out`; returns the number of contact rows (the header not counted).
[[nodiscard]] Result<std::uint64_t> write_contact_export(db::Connection& db, const ExportContactsInput& input,
                                                         std::ostream& out);

// Writes the export to `chosen`, the path the save dialog returned; nullopt (the dialog was
// cancelled) writes nothing and answers `cancelled` true. `fileName` is the chosen file's name.
[[nodiscard]] Result<FileSaveResult> export_contacts(Database& database, const ExportContactsInput& input,
                                                     const std::optional<std::filesystem::path>& chosen);

}  // namespace lumapost::contacts
