// Commands of consent and suppression. Each calls its one operation, which takes the database
// lock itself and runs the contact-sync pass (where it runs one) after releasing it, so no
// command holds the lock.
#include "application/consent/consent_policy.h"
#include "application/consent/recording.h"
#include "application/consent/suppression.h"
#include "commands/common/command_groups.h"
#include "commands/common/state_access.h"
#include "commands/consent/consent_json.h"

namespace lumapost {
namespace {

Result<consent::ConsentRecord> record_consent(const CommandEnv& env, const RecordConsentInput& input) {
  return with_state(env, [&](AppState& state) { return consent::record_consent_entry(*state.db, *env.clock, input); });
}

Result<consent::SuppressionEntry> suppress_destination(const CommandEnv& env, const SuppressDestinationInput& input) {
  return with_state(env, [&](AppState& state) {
    return consent::suppress_destination_entry(*state.db, *env.clock, input);
  });
}

Result<consent::SuppressionEntry> reverse_suppression(const CommandEnv& env, const ReverseSuppressionInput& input) {
  return with_state(env, [&](AppState& state) {
    return consent::reverse_suppression_entry(*state.db, *env.clock, input);
  });
}

Result<consent::ConsentSettings> save_consent_settings(const CommandEnv& env, const SaveConsentSettingsInput& input) {
  return with_state(env, [&](AppState& state) { return consent::save_consent_policy(*state.db, *env.clock, input); });
}

}  // namespace

LP_COMMAND_BINDINGS(consent_command_bindings,
                    bind<&record_consent>("record_consent"),
                    bind<&suppress_destination>("suppress_destination"),
                    bind<&reverse_suppression>("reverse_suppression"),
                    bind<&save_consent_settings>("save_consent_settings"))

}  // namespace lumapost
