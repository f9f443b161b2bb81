// The workspace policy for recipients of unknown consent: "exclude" (the default), "warn" or
// "block". It is stored twice, in the consent_settings row 'local' and in the preferences member
// `unknownConsentPolicy`; this save and the preferences save each write both in one transaction,
// so the last save wins in both stores.
//
// Thread-safety: takes `database`'s lock itself and must be called without it.
#pragma once

#include "application/consent/records.h"
#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/database.h"

namespace lumapost::consent {

inline constexpr const char* kUnknownConsentPolicyInvalid = "invalid unknown consent policy";

// Validation kUnknownConsentPolicyInvalid unless the policy is exactly one of the three (no
// trimming, no case folding), before any lock. Then in one transaction: the settings row
// (re-created if missing, its keyword list reset to '[]'), the preferences member alone (nothing
// when there is no preferences row) and one "consent.settings_updated" audit row. Saving the
// policy already set still writes all three. Returns the policy and the save time; no sync pass.
[[nodiscard]] Result<ConsentSettings> save_consent_policy(Database& database, const Clock& clock,
                                                          const SaveConsentSettingsInput& input);

}  // namespace lumapost::consent
