/*
 * Chooses the lead source id stored on a contact and falls back to the manual source when none is
 * given.
 */
#include "application/contacts/lead_source.h"

#include "infrastructure/text/text_rules.h"

namespace lumapost::contacts {

Result<std::string> resolve_contact_lead_source(db::Connection& db, const std::optional<std::string>& requested,
                                                const std::optional<std::string>& current_source_id) {
  std::string id = requested ? trim_text(*requested) : std::string();
  if (id.empty()) id = kManualLeadSourceId;
  if (count_code_points(id) > 100) return fail(AppError::validation("invalid lead source"));
  // The contact's current source is accepted without a lookup, so it stays even if it has since
  // been archived. Any other id must be an unarchived source of 'local'.
  if (current_source_id && *current_source_id == id) return id;
  LP_TRY(auto query, db.prepare("SELECT 1 FROM lead_sources WHERE id = ?1 AND workspace_id = 'local' "
                                "AND archived_at IS NULL"));
  query.bind(1, id);
  LP_TRY(const bool found, query.step());
  if (!found) return fail(AppError::validation("lead source is unavailable"));
  return id;
}

}  // namespace lumapost::contacts
