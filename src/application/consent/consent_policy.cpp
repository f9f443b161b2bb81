/*
 * Saves the unknown-consent policy. save_consent_policy checks the text and reads the clock once,
 * then takes the database lock. commit_policy uses that lock to write the settings row, the
 * preferences mirror and the audit row inside one transaction.
 */
#include "application/consent/consent_policy.h"

#include "application/consent/consent_store.h"
#include "infrastructure/database/row_writes.h"

namespace lumapost::consent {
namespace {

// The conflict branch also resets the keyword list to '[]', so every save clears it, whether or
// not the row already existed.
static constexpr char kUpsertSettings[] =
    "INSERT INTO consent_settings(workspace_id,unknown_consent_policy,opt_out_keywords_json,updated_at) "
    "VALUES('local',?1,'[]',?2) "
    "ON CONFLICT(workspace_id) DO UPDATE SET unknown_consent_policy=excluded.unknown_consent_policy,"
    "opt_out_keywords_json='[]',updated_at=excluded.updated_at";
static constexpr char kMirrorPreferences[] =
    "UPDATE app_settings SET value_json=json_set(value_json,'$.unknownConsentPolicy',?1),updated_at=?2 "
    "WHERE workspace_id='local' AND key='preferences'";

bool is_policy(const std::string& policy) { return policy == "exclude" || policy == "warn" || policy == "block"; }

// Any failing step returns before tx.commit(), so the three writes are committed only together.
Status commit_policy(db::Connection& db, const Clock& clock, const std::string& policy, std::int64_t now) {
  LP_TRY(auto tx, db::Transaction::begin(db));
  LP_TRY_STATUS(db::run_bound(db, kUpsertSettings, policy, now));
  LP_TRY_STATUS(db::run_bound(db, kMirrorPreferences, policy, now));
  LP_TRY_STATUS(consent_audit(db, clock, "consent.settings_updated", "consent-settings", now));
  return tx.commit();
}

}  // namespace

Result<ConsentSettings> save_consent_policy(Database& database, const Clock& clock,
                                            const SaveConsentSettingsInput& input) {
  if (!is_policy(input.unknown_consent_policy)) return fail(AppError::validation(kUnknownConsentPolicyInvalid));
  // One timestamp serves the settings row, the preferences mirror, the audit row and the returned
  // settings, so all four agree.
  const std::int64_t now = clock.now_ms();
  LP_TRY_STATUS(commit_policy(*database.lock(), clock, input.unknown_consent_policy, now));
  return ConsentSettings{input.unknown_consent_policy, now};
}

}  // namespace lumapost::consent
