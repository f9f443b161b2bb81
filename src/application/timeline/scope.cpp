/*
 * Checks a scope's shape without touching the database, then confirms that a contact row with
 * exactly that id exists in workspace 'local'.
 */
#include "application/timeline/scope.h"

#include "infrastructure/database/row_reads.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::timeline {
namespace {

static constexpr char kSelectContact[] = "SELECT id FROM contacts WHERE id = ? AND workspace_id = 'local'";

}  // namespace

Status check_timeline_scope(std::string_view entity_type, std::string_view entity_id) {
  // The type is compared untrimmed, so " contact" fails. The id is trimmed only for this test: "
  // " fails, while " c1 " passes and is then looked up as sent.
  if (entity_type != "contact" || trim_text(entity_id).empty()) {
    return fail(AppError::validation(kInvalidScope));
  }
  return {};
}

Result<std::string> ensure_contact_exists(db::Connection& db, const std::string& contact_id) {
  return db::query_found(db, kSelectContact, {contact_id},
                         [](const db::Statement& row) -> Result<std::string> { return row.column_text(0); });
}

}  // namespace lumapost::timeline
