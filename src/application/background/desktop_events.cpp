/*
 * Validates a desktop lifecycle event type against the three known constants and, if it matches
 * one, appends it to the audit trail under the database lock, stamped with a clock time read
 * beforehand.
 */
#include "application/background/desktop_events.h"

#include "application/app_state.h"
#include "application/audit/audit_log.h"
#include "domain/ids.h"

namespace lumapost {

Status record_desktop_event(AppState& state, std::string_view event_type) {
  // Rejected types return before the clock or the lock is touched.
  if (event_type != kDesktopWindowHidden && event_type != kDesktopWindowRestored &&
      event_type != kDesktopShutdownRequested) {
    return fail(AppError::validation("unsupported desktop lifecycle event"));
  }
  const std::int64_t now = state.clock->now_ms();
  auto db = state.db->lock();
  return record_audit_event(
      *db, *state.clock,
      AuditEvent{.event_type = event_type, .entity_type = "desktop_session", .entity_id = "local", .occurred_at = now});
}

}  // namespace lumapost
