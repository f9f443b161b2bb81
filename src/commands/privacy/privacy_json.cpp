#include "commands/privacy/privacy_json.h"

namespace lumapost {

void write_json(json::JsonWriter& w, const SecurityStatus& s) {
  w.begin_object();
  w.key("appLockEnabled").value(s.app_lock_enabled);
  w.key("isLocked").value(s.is_locked);
  w.key("autoLockMinutes").value(s.auto_lock_minutes);
  w.key("lockOnMinimize").value(s.lock_on_minimize);
  w.key("failedAttempts").value(static_cast<std::int64_t>(s.failed_attempts));
  w.key("retryAfterSeconds").value(s.retry_after_seconds);
  w.key("secureStorageAvailable").value(s.secure_storage_available);
  w.key("locale").value(s.locale);
  w.end_object();
}

}  // namespace lumapost
