/*
 * Archives and deletes templates along one shared path. check_action validates the kind, the id
 * and the confirmation; change_one then runs the single-row SQL and writes its audit row in one
 * transaction under one lock. Archive afterwards reloads the template through load_reply_template
 * under a second lock.
 */
#include "application/templates/template_lifecycle.h"

#include <string>

#include "application/templates/template_rules.h"
#include "application/templates/template_store.h"
#include "infrastructure/database/row_writes.h"

namespace lumapost::templates {
namespace {

// Because of the archived_at IS NULL guard, a second archive changes no row, which change_found
// reports as NotFound. Both timestamps take the same ?1.
constexpr char kArchiveTemplate[] =
    "UPDATE message_templates SET archived_at = ?1, updated_at = ?1 "
    "WHERE id = ?2 AND workspace_id = 'local' AND archived_at IS NULL";
// There is no archived_at condition, so archived templates can be deleted too.
constexpr char kDeleteTemplate[] = "DELETE FROM message_templates WHERE id = ?1 AND workspace_id = 'local'";

// Each action passes its own confirmation message, which is reported when `confirmed` is false.
Status check_action(const ReplyTemplateActionInput& input, std::string_view unconfirmed) {
  LP_TRY_STATUS(check_template_kind(input.kind));
  LP_TRY_STATUS(validate_template_identifier(input.id));
  if (!input.confirmed) return fail(AppError::validation(std::string(unconfirmed)));
  return {};
}

// Runs `sql` (?1 the time, ?2 the id, or ?1 the id alone) in one transaction with its audit
// row; NotFound when it changes no row.
Status change_one(Database& database, const char* sql, bool binds_time, std::string_view event,
                  const ReplyTemplateActionInput& input, const Clock& clock) {
  const std::int64_t now = clock.now_ms();
  auto db = database.lock();
  LP_TRY(auto tx, db::Transaction::begin(*db, db::TransactionMode::kDeferred));
  // binds_time must match the SQL's placeholders, or the id would be bound into the time slot;
  // each caller passes the pairing its SQL needs.
  LP_TRY_STATUS(binds_time ? db::change_found(*db, sql, now, input.id) : db::change_found(*db, sql, input.id));
  // The audit row is written only after a row was found and changed, so a NotFound leaves no audit
  // row. Its entity type is input.kind.
  LP_TRY_STATUS(record_template_audit_event(*db, clock, event, input.kind, input.id, now));
  return tx.commit();
}

}  // namespace

// The kind check runs with the lock already held; read_reply_template finds the id whether it is
// archived or not.
Result<ReplyTemplateRecord> load_reply_template(Database& database, std::string_view kind, std::string_view id) {
  auto db = database.lock();
  LP_TRY_STATUS(check_template_kind(kind));
  return read_reply_template(*db, id);
}

Result<ReplyTemplateRecord> archive_reply_template_record(Database& database, const ReplyTemplateActionInput& input,
                                                          const Clock& clock) {
  LP_TRY_STATUS(check_action(input, kArchiveNeedsConfirmation));
  LP_TRY_STATUS(change_one(database, kArchiveTemplate, true, "message_template.archived", input, clock));
  return load_reply_template(database, input.kind, input.id);
}

Status delete_reply_template_record(Database& database, const ReplyTemplateActionInput& input, const Clock& clock) {
  LP_TRY_STATUS(check_action(input, kDeleteNeedsConfirmation));
  return change_one(database, kDeleteTemplate, false, "message_template.deleted", input, clock);
}

}  // namespace lumapost::templates
