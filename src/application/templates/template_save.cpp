/*
 * Creates or updates a message template. check_input validates everything that needs no database
 * and produces a TemplateRow of bind-ready values. Then, under the lock and inside one deferred
 * transaction, write_template checks the attachment, the name, whether the row exists and whether
 * the name is free, writes the row and an audit event, and commits. The saved record is reloaded
 * through load_reply_template after the lock scope ends.
 */
#include "application/templates/template_save.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "application/templates/template_lifecycle.h"
#include "application/templates/template_meta_check.h"
#include "application/templates/template_rules.h"
#include "application/templates/template_store.h"
#include "application/templates/template_variables.h"
#include "domain/ids.h"
#include "infrastructure/database/row_writes.h"
#include "infrastructure/meta_cloud/template_languages.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::templates {
namespace {

constexpr std::size_t kMaxCategory = 80;
constexpr std::size_t kMaxBody = 10000;
constexpr std::size_t kMaxVariables = 50;
constexpr std::size_t kMaxName = 512;

// ?12 is bound once and fills both created_at and updated_at.
constexpr char kInsertTemplate[] =
    "INSERT INTO message_templates(id, workspace_id, account_id, name, category, body, missing_value_behavior, "
    "variables_json, attachment_id, review_status, language_code, meta_config_json, created_at, updated_at) "
    "VALUES (?1, 'local', ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?12)";
// A null ?10 keeps the stored account. Archived rows do not match, which update_template reports
// as a conflict.
constexpr char kUpdateTemplate[] =
    "UPDATE message_templates SET name = ?1, category = ?2, body = ?3, missing_value_behavior = ?4, "
    "variables_json = ?5, attachment_id = ?6, review_status = ?7, language_code = ?8, meta_config_json = ?9, "
    "account_id = coalesce(?10, account_id), updated_at = ?11 WHERE id = ?12 AND archived_at IS NULL";

// What the checks before the lock produce: the row's values, ready to bind.
struct TemplateRow {
  // Either the trimmed given id or a new UUIDv7.
  std::string id;
  std::string category;
  std::string variables_json;
  std::string review_status;
  std::string language;
  std::string meta_config_json;
  std::optional<std::string> attachment_id;
  std::int64_t now = 0;
};

Status invalid(std::string_view detail) { return fail(AppError::validation(std::string(detail))); }

// Compact JSON with object members in byte order (the tree keeps them so).
Result<std::string> compact_json(const json::Value& value) {
  // A dump failure becomes an internal error, not a validation error.
  try {
    return value.dump();
  } catch (const json::Value::exception& e) {
    return fail(AppError::internal(e.what()));
  }
}

bool is_valid_name(std::string_view name) {
  // Lower-case ASCII letters, digits and underscores, 1 to 512 bytes; "Order_1" is refused.
  if (name.empty() || name.size() > kMaxName) return false;
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

Status check_body(std::string_view body) {
  // Unlike the preview, a blank body is refused here.
  if (trim_text(body).empty() || count_code_points(body) > kMaxBody) {
    return invalid("body must contain 1 to " + std::to_string(kMaxBody) + " characters");
  }
  return {};
}

// Steps that need no database, in their fixed order.
Result<TemplateRow> check_input(const SaveReplyTemplateInput& input, const Clock& clock) {
  // The order is fixed, so the first broken rule decides the error: a bad kind is reported even
  // when the body is also bad.
  LP_TRY_STATUS(check_template_kind(input.kind));
  if (input.account_id) LP_TRY_STATUS(validate_template_identifier(*input.account_id));
  LP_TRY_STATUS(check_missing_value_behavior(input.missing_value_behavior));
  TemplateRow row;
  // Stored trimmed; the 80-character limit applies after trimming.
  row.category = trim_text(input.category);
  if (row.category.empty() || count_code_points(row.category) > kMaxCategory) {
    return fail(AppError::validation(std::string(kCategoryLength)));
  }
  LP_TRY_STATUS(check_body(input.body));
  LP_TRY(const std::vector<std::string> variables, extract_template_variables(input.body));
  if (variables.size() > kMaxVariables) return fail(AppError::validation(std::string(kTooManyVariables)));
  LP_TRY(row.variables_json, compact_json(json::Value(variables)));
  // The review status is not trimmed and defaults to "draft"; the language defaults to en_US and
  // is then trimmed.
  row.review_status = input.review_status.value_or("draft");
  row.language = trim_text(input.language.value_or("en_US"));
  // A null config counts as absent, and the default is still checked below.
  const json::Value config =
      input.meta_template_config && !input.meta_template_config->is_null() ? *input.meta_template_config
                                                                           : default_template_meta_config();
  LP_TRY_STATUS(check_template_review_status(row.review_status));
  if (!meta::is_meta_template_language(row.language)) return fail(AppError::validation(std::string(kInvalidLanguage)));
  LP_TRY_STATUS(check_template_meta_config(config));
  LP_TRY(row.meta_config_json, compact_json(config));
  if (input.attachment_id) {
    std::string attachment = trim_text(*input.attachment_id);
    // A blank attachment id is stored as no attachment.
    if (!attachment.empty()) row.attachment_id = std::move(attachment);
  }
  row.now = clock.now_ms();
  const std::string given_id = input.id ? trim_text(*input.id) : std::string();
  row.id = given_id.empty() ? new_uuid_v7(clock) : given_id;
  // Checked after the id is chosen, so a given id longer than 100 characters fails here.
  LP_TRY_STATUS(validate_template_identifier(row.id));
  return row;
}

Status insert_template(db::Connection& db, const SaveReplyTemplateInput& input, const std::string& name,
                       const TemplateRow& row) {
  return db::run_bound(db, kInsertTemplate, row.id, input.account_id, name, row.category, input.body,
                       input.missing_value_behavior, row.variables_json, row.attachment_id, row.review_status,
                       row.language, row.meta_config_json, row.now);
}

Status update_template(db::Connection& db, const SaveReplyTemplateInput& input, const std::string& name,
                       const TemplateRow& row) {
  LP_TRY_STATUS(db::run_bound(db, kUpdateTemplate, name, row.category, input.body, input.missing_value_behavior,
                              row.variables_json, row.attachment_id, row.review_status, row.language,
                              row.meta_config_json, input.account_id, row.now, row.id));
  // The row's existence was already checked in this transaction, so no change means it is
  // archived.
  if (db.changes() == 0) return fail(AppError::conflict(std::string(kArchivedUnchangeable)));
  return {};
}

Status write_template(db::Connection& db, const SaveReplyTemplateInput& input, const TemplateRow& row,
                      const Clock& clock) {
  LP_TRY(auto tx, db::Transaction::begin(db, db::TransactionMode::kDeferred));
  // The attachment is checked inside the transaction, so it cannot vanish before the write.
  if (row.attachment_id) LP_TRY_STATUS(require_reusable_attachment(db, *row.attachment_id));
  const std::string name = trim_text(input.name);
  if (!is_valid_name(name)) return invalid(kInvalidName);
  LP_TRY(const bool exists, template_id_exists(db, row.id));
  // Updating needs an existing row; the id is never used to create one.
  if (input.id && !exists) return fail(AppError::not_found());
  // Compared with the account the row will have: an update without one keeps its stored account.
  std::optional<std::string> account = input.account_id;
  if (!account && exists) {
    LP_TRY(account, stored_template_account(db, row.id));
  }
  // Names must be unique per language and account, ignoring this row itself, so re-saving under
  // the same name passes.
  LP_TRY(const bool taken, template_name_exists(db, name, row.id, row.language, account));
  if (taken) return fail(AppError::conflict(std::string(kNameTaken)));
  LP_TRY_STATUS(exists ? update_template(db, input, name, row) : insert_template(db, input, name, row));
  // Written in the same transaction, so the audit row and the template change commit together.
  LP_TRY_STATUS(record_template_audit_event(db, clock, "message_template.saved", input.kind, row.id, row.now));
  return tx.commit();
}

}  // namespace

Result<ReplyTemplateRecord> upsert_reply_template(Database& database, const SaveReplyTemplateInput& input,
                                                  const Clock& clock) {
  // Every database-free check runs before the lock is taken.
  LP_TRY(const TemplateRow row, check_input(input, clock));
  {
    auto db = database.lock();
    LP_TRY_STATUS(write_template(*db, input, row, clock));
  }
  // Runs after the lock scope has closed, with input.kind as given.
  return load_reply_template(database, input.kind, row.id);
}

}  // namespace lumapost::templates
