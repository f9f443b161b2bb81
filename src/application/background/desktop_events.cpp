#include "application/background/desktop_events.h"

#include "application/app_state.h"
#include "domain/ids.h"

namespace lumapost {

Status record_desktop_event(AppState& state, std::string_view event_type) {
  if (event_type != kDesktopWindowHidden && event_type != kDesktopWindowRestored &&
      event_type != kDesktopShutdownRequested) {
    return fail(AppError::validation("unsupported desktop lifecycle event"));
  }
  const std::string id = new_uuid_v7(*state.clock);
  const std::int64_t now = state.clock->now_ms();
  auto db = state.db->lock();
  LP_TRY(auto insert, db->prepare("INSERT INTO audit_events(id, workspace_id, event_type, entity_type, entity_id, "
                                  "actor_type, occurred_at, summary_json_redacted) "
                                  "VALUES (?1, 'local', ?2, 'desktop_session', 'local', 'local_user', ?3, '{}')"));
  return insert.bind(1, id).bind(2, event_type).bind(3, now).run();
}

}  // namespace lumapost
