/*
 * Loads and saves the stored preferences document. A save validates the value and reads the stored
 * one under the database lock. It then applies the desktop side effects (launch at startup,
 * notification availability) outside the lock. Last, it writes the document and the consent policy
 * in one transaction. If a later step fails, a changed launch-at-startup setting is put back on a
 * best-effort basis.
 */
#include "application/preferences/preferences_service.h"

#include "application/app_state.h"
#include "application/preferences/preferences_json.h"
#include "infrastructure/database/row_writes.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost {
namespace {

constexpr const char* kSelectPreferences =
    "SELECT value_json FROM app_settings WHERE workspace_id = 'local' AND key = 'preferences'";
constexpr const char* kUpsertPreferences =
    "INSERT INTO app_settings(workspace_id,key,value_json,updated_at) VALUES('local','preferences',?1,?2) "
    "ON CONFLICT(workspace_id,key) DO UPDATE SET value_json=excluded.value_json,updated_at=excluded.updated_at";
constexpr const char* kUpdateConsentPolicy =
    "UPDATE consent_settings SET unknown_consent_policy=?1,updated_at=?2 WHERE workspace_id='local'";

// Both statements share one deferred transaction, so the document and consent_settings'
// unknown_consent_policy are written together. A failing statement returns before commit.
Status write_preferences(db::Connection& connection, const std::string& document, const std::string& policy,
                         std::int64_t now_ms) {
  LP_TRY(auto transaction, db::Transaction::begin(connection, db::TransactionMode::kDeferred));
  { LP_TRY_STATUS(db::run_bound(connection, kUpsertPreferences, document, now_ms)); }
  { LP_TRY_STATUS(db::run_bound(connection, kUpdateConsentPolicy, policy, now_ms)); }
  return transaction.commit();
}

}  // namespace

Result<Preferences> load_preferences(db::Connection& connection) {
  LP_TRY(auto select, connection.prepare(kSelectPreferences));
  LP_TRY_STATUS(select.step_row());
  auto preferences = read_preferences(select.column_text(0));
  // A stored document that does not read back is answered as an internal error carrying the
  // reader's message, not as a validation error.
  if (!preferences) return fail(AppError::internal("invalid stored preferences: " + preferences.error()));
  return std::move(*preferences);
}

Result<Preferences> save_preferences_record(AppState& state, Preferences preferences) {
  // Validation runs first, so a bad value touches neither the desktop nor the database.
  LP_TRY_STATUS(validate_preferences(preferences));

  Preferences stored;
  {
    // The lock is held only for this read, so the desktop calls below run without the database
    // mutex.
    auto db = state.db->lock();
    LP_TRY(stored, load_preferences(*db));
  }

  DesktopIntegration& desktop = *state.desktop;
  // Comparing with the stored value means the system setting is changed only when it differs, and
  // restore_launch reverts exactly that change.
  const bool launch_changed = preferences.launch_at_startup != stored.launch_at_startup;
  auto restore_launch = [&] {
    if (!launch_changed) return;
    // Best effort: the caller learns of the original failure, not of the roll-back's.
    auto restored = desktop.set_launch_at_startup(stored.launch_at_startup);
    (void)restored;
  };
  if (launch_changed) {
    if (auto set = desktop.set_launch_at_startup(preferences.launch_at_startup); !set) {
      return fail(AppError::internal(set.error()));
    }
  }
  // Availability is checked only when notifications go from off to on. A failure here undoes any
  // launch change already made and answers a conflict.
  if (preferences.notifications && !stored.notifications) {
    if (auto available = desktop.ensure_notifications_available(); !available) {
      restore_launch();
      return fail(AppError::conflict(available.error()));
    }
  }

  const std::string document = preferences_json(preferences);
  const std::int64_t now_ms = state.clock->now_ms();
  Status written;
  {
    auto db = state.db->lock();
    written = write_preferences(*db, document, preferences.unknown_consent_policy, now_ms);
  }  // The transaction is rolled back and the mutex released before the adapter is called again.
  // A failed write reverts only the launch setting; the notification check left nothing to undo.
  if (!written) {
    restore_launch();
    return fail(std::move(written).error());
  }
  return preferences;
}

}  // namespace lumapost
