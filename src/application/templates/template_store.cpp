/*
 * Implements the template readers and the save's store checks. Every loader joins
 * kTemplateColumns, kTemplateFrom and a WHERE clause, steps once, and passes the current row to
 * read_template_row, which reads columns by position through Column. The existence checks go
 * through db::exists_of with positional binds. Each statement is limited to workspace 'local'.
 * Stored JSON that cannot be read becomes a database error whose message starts "message template
 * row: ".
 */
#include "application/templates/template_store.h"

#include <string>

#include "application/templates/template_rules.h"
#include "infrastructure/database/row_reads.h"

namespace lumapost::templates {
namespace {

// Appended after kTemplateFrom, so r is message_templates; archived rows are not excluded.
constexpr char kWhereTemplateId[] = " WHERE r.id = ?1 AND r.workspace_id = 'local'";
constexpr char kTemplateIdExists[] =
    "SELECT EXISTS(SELECT 1 FROM message_templates WHERE id = ?1 AND workspace_id = 'local')";
// ?2 excludes the row being saved, so a template never conflicts with itself. COLLATE NOCASE
// applies SQLite's ASCII case folding. Because of coalesce, a null ?4 matches a stored null or ''
// account. Example: saving "Welcome" finds an active "welcome" of the same language that has no
// account.
constexpr char kTemplateNameExists[] =
    "SELECT EXISTS(SELECT 1 FROM message_templates WHERE workspace_id = 'local' AND archived_at IS NULL "
    "AND id <> ?2 AND name = ?1 COLLATE NOCASE AND language_code = ?3 "
    "AND coalesce(account_id, '') = coalesce(?4, ''))";
constexpr char kStoredAccount[] = "SELECT account_id FROM message_templates WHERE id = ?1 AND workspace_id = 'local'";
constexpr char kActiveAttachmentExists[] =
    "SELECT EXISTS(SELECT 1 FROM reusable_attachments WHERE id = ?1 AND workspace_id = 'local' "
    "AND archived_at IS NULL)";

// Columns of kTemplateColumns.
enum Column {
  // Each value is the position of a column in kTemplateColumns, so the two must change together at
  // the same index; kShortcut and kIsActive read the literals NULL and 1.
  kId, kName, kShortcut, kCategory, kBody, kVariables, kBehavior, kIsActive, kCreatedAt, kUpdatedAt,
  kArchivedAt, kAttachmentId, kAttachmentFileName, kAttachmentMimeType, kAttachmentByteSize, kAttachmentKind,
  kAttachmentCreatedAt, kReviewStatus, kLanguage, kMetaConfig, kAccountId, kMetaTemplateId, kMetaStatus,
  kMetaSyncedAt, kMetaSource,
};

// Stored data that cannot be read is reported as a database error rather than Validation, because
// the row is at fault, not the caller.
AppError unreadable(std::string message) {
  return AppError::from_database(DatabaseError{std::nullopt, "message template row: " + message});
}

// Example: '["name","2"]' gives {"name","2"}, '[]' gives an empty list, and '{}' or '["a",1]'
// fail.
Result<std::vector<std::string>> read_variables(const std::string& text) {
  auto parsed = json::read_stored_json(text);
  if (!parsed) return fail(unreadable(parsed.error()));
  if (!parsed->is_array()) return fail(unreadable("variables_json is not an array"));
  std::vector<std::string> variables;
  for (const json::Value& element : *parsed) {
    if (!element.is_string()) return fail(unreadable("variables_json holds a value that is not a string"));
    variables.push_back(element.get<std::string>());
  }
  return variables;
}

}  // namespace

Result<ReplyTemplateRecord> read_template_row(const db::Statement& row) {
  ReplyTemplateRecord record;
  record.id = row.column_text(kId);
  record.kind = std::string(kTemplateKind);
  record.name = row.column_text(kName);
  record.shortcut = row.column_optional_text(kShortcut);
  record.category = row.column_text(kCategory);
  record.body = row.column_text(kBody);
  // One unreadable row fails the whole read; no partial record is returned.
  LP_TRY(record.variables, read_variables(row.column_text(kVariables)));
  record.missing_value_behavior = row.column_text(kBehavior);
  // With the LEFT JOIN, a.id is null both when the template has no attachment and when
  // attachment_id names no row, so either case leaves attachment empty.
  if (!row.is_null(kAttachmentId)) {
    record.attachment = ReusableAttachmentRecord{row.column_text(kAttachmentId),
                                                 row.column_text(kAttachmentFileName),
                                                 row.column_text(kAttachmentMimeType),
                                                 row.column_int64(kAttachmentByteSize),
                                                 row.column_text(kAttachmentKind),
                                                 row.column_int64(kAttachmentCreatedAt)};
  }
  // Always true here, since the selected column is the literal 1.
  record.is_active = row.column_int64(kIsActive) != 0;
  record.review_status = row.column_text(kReviewStatus);
  record.language = row.column_text(kLanguage);
  // A null meta_config_json leaves the default config; any other value must parse as JSON.
  if (auto config = row.column_optional_text(kMetaConfig)) {
    auto parsed = json::read_stored_json(*config);
    if (!parsed) return fail(unreadable(parsed.error()));
    record.meta_template_config = std::move(*parsed);
  }
  record.account_id = row.column_optional_text(kAccountId);
  record.meta_template_id = row.column_optional_text(kMetaTemplateId);
  record.meta_status = row.column_optional_text(kMetaStatus);
  record.meta_synced_at = row.column_optional_int64(kMetaSyncedAt);
  record.meta_source = row.column_text(kMetaSource);
  record.created_at = row.column_int64(kCreatedAt);
  record.updated_at = row.column_int64(kUpdatedAt);
  record.archived_at = row.column_optional_int64(kArchivedAt);
  return record;
}

// Only the first matching row is read.
Result<ReplyTemplateRecord> read_reply_template(db::Connection& db, std::string_view id) {
  LP_TRY(auto query, db.prepare(std::string(kTemplateColumns) + kTemplateFrom + kWhereTemplateId));
  query.bind(1, id);
  LP_TRY(const bool found, query.step());
  if (!found) return fail(AppError::not_found());
  return read_template_row(query);
}

Result<bool> template_id_exists(db::Connection& db, std::string_view id) {
  return db::exists_of(db, kTemplateIdExists, {id});
}

Result<bool> template_name_exists(db::Connection& db, std::string_view name, std::string_view id,
                                  std::string_view language, const std::optional<std::string>& account_id) {
  return db::exists_of(db, kTemplateNameExists, {name, id, language, account_id});
}

Result<std::optional<std::string>> stored_template_account(db::Connection& db, std::string_view id) {
  LP_TRY(auto query, db.prepare(kStoredAccount));
  query.bind(1, id);
  LP_TRY(const bool found, query.step());
  // A missing row and a row without an account give the same empty answer.
  if (!found) return std::optional<std::string>{};
  return query.column_optional_text(0);
}

Status require_reusable_attachment(db::Connection& db, std::string_view id) {
  // A malformed id fails as Validation before any query runs.
  LP_TRY_STATUS(validate_template_identifier(id));
  LP_TRY(const bool found, db::exists_of(db, kActiveAttachmentExists, {id}));
  if (!found) return fail(AppError::not_found());
  return {};
}

}  // namespace lumapost::templates
