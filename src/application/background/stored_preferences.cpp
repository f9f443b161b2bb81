#include "application/background/stored_preferences.h"

#include "application/app_state.h"
#include "application/preferences/preferences_service.h"

namespace lumapost {

Result<Preferences> read_stored_preferences(AppState& state) {
  auto db = state.db->lock();
  return load_preferences(*db);
}

}  // namespace lumapost
