// Commands of consent and suppression.
// An unbuilt row answers "not implemented" until its module binds its command function with bind<>.
#include <string>

#include "commands/common/command_groups.h"
#include "commands/consent/consent_json.h"

namespace lumapost {
namespace {

const CommandBinding kBindings[] = {
    unbuilt<RecordConsentInput>("record_consent"),
    unbuilt<SuppressDestinationInput>("suppress_destination"),
    unbuilt<ReverseSuppressionInput>("reverse_suppression"),
    unbuilt<SaveConsentSettingsInput>("save_consent_settings"),
};

}  // namespace

std::span<const CommandBinding> consent_command_bindings() { return kBindings; }

}  // namespace lumapost
