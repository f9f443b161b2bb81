/*
 * Writes SecurityStatus, the reply of the app-lock commands, as a JSON object with one camelCase
 * key per member.
 */
#include "commands/privacy/privacy_json.h"

#include "infrastructure/json/field_writer.h"

namespace lumapost {

// failedAttempts goes through a lambda that casts the count to std::int64_t before handing it to
// the writer.
LP_RECORD_WRITER(SecurityStatus, out<&R::app_lock_enabled>("appLockEnabled"), out<&R::is_locked>("isLocked"),
                 out<&R::auto_lock_minutes>("autoLockMinutes"), out<&R::lock_on_minimize>("lockOnMinimize"),
                 {"failedAttempts",
                  [](json::JsonWriter& w, const R& s) { w.value(static_cast<std::int64_t>(s.failed_attempts)); }},
                 out<&R::retry_after_seconds>("retryAfterSeconds"),
                 out<&R::secure_storage_available>("secureStorageAvailable"), out<&R::locale>("locale"))

}  // namespace lumapost
