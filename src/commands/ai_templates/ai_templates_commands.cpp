// Commands of AI template drafting.
// An unbuilt row answers "not implemented" until its module binds its command function with bind<>.
#include <string>

#include "commands/common/command_groups.h"
#include "commands/common/untabled_records.h"

namespace lumapost {

LP_COMMAND_BINDINGS(ai_template_command_bindings,
                    unbuilt("get_ai_provider_settings"),
                    unbuilt<SaveAiProviderSettingsInput>("save_ai_provider_settings"),
                    unbuilt("remove_ai_provider_credentials"),
                    unbuilt<GenerateAiTemplateInput>("generate_ai_template"))

}  // namespace lumapost
