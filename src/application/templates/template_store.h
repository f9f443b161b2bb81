// Reading stored templates and the store checks of the save, on an open connection.
//
// Every reader selects the same 25 columns (`kTemplateColumns`) from `message_templates` r
// joined to its attachment, so a loaded and a listed template are read by one function.
// A row whose `variables_json` is not a JSON array of strings, or whose `meta_config_json` is
// not JSON, cannot be read: a database error with the reader's message.
//
// Thread-safety: the caller holds the database lock for the whole call.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "application/templates/template_records.h"
#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::templates {

// The select list of every template read, then its FROM clause; a condition follows them.
inline constexpr char kTemplateColumns[] =
    "SELECT r.id, r.name, NULL, r.category, r.body, r.variables_json, "
    "r.missing_value_behavior, 1, r.created_at, r.updated_at, r.archived_at, "
    "a.id, a.original_filename, a.mime_type, a.byte_size, a.kind, a.created_at, "
    "r.review_status, r.language_code, r.meta_config_json, "
    "r.account_id,r.meta_template_id,r.meta_status,r.meta_synced_at,r.meta_source";
inline constexpr char kTemplateFrom[] =
    " FROM message_templates r LEFT JOIN reusable_attachments a ON a.id = r.attachment_id";

// The record of the current row of a statement over kTemplateColumns.
[[nodiscard]] Result<ReplyTemplateRecord> read_template_row(const db::Statement& row);

// The template `id` of 'local', archived or not, bound as given; NotFound when there is none.
[[nodiscard]] Result<ReplyTemplateRecord> read_reply_template(db::Connection& db, std::string_view id);

// Whether any template of 'local' has `id` (archived ones count).
[[nodiscard]] Result<bool> template_id_exists(db::Connection& db, std::string_view id);

// Whether an active template other than `id` has `name` (letter case ignored), `language` and
// the account `account_id`, where no account equals an empty one.
[[nodiscard]] Result<bool> template_name_exists(db::Connection& db, std::string_view name, std::string_view id,
                                                std::string_view language,
                                                const std::optional<std::string>& account_id);

// The account stored with the template `id`; none when it has none or there is no such row.
[[nodiscard]] Result<std::optional<std::string>> stored_template_account(db::Connection& db, std::string_view id);

// Succeeds when `id` passes the identifier rule (else Validation "invalid template identifier")
// and names an attachment of 'local' that is not archived (else NotFound).
[[nodiscard]] Status require_reusable_attachment(db::Connection& db, std::string_view id);

}  // namespace lumapost::templates
