// Commands of tags and lead sources.
// An unbuilt row answers "not implemented" until its module binds its command function with bind<>.
#include <string>
#include <vector>

#include "application/collections/lead_sources.h"
#include "commands/groups/command_groups.h"
#include "commands/groups/state_access.h"
#include "commands/records/untabled_records.h"
#include "commands/results/collection_results.h"

namespace lumapost {
namespace {

CommandResult<std::vector<collections::LeadSource>> list_lead_sources(const CommandEnv& env, bool include_archived) {
  return with_state(env, [&](AppState& state) {
    return collections::list_lead_source_records(*state.db->lock(), include_archived);
  });
}

constexpr CommandBinding kBindings[] = {
    unbuilt<SaveTagInput>("save_tag"),
    unbuilt<CollectionQuery>("list_tags"),
    unbuilt<EntityActionInput>("delete_tag"),
    unbuilt<MembershipInput>("change_tag_membership"),
    unbuilt<SaveLeadSourceInput>("save_lead_source"),
    bind<&list_lead_sources>("list_lead_sources"),
    unbuilt<LeadSourceActionInput>("archive_lead_source"),
};

}  // namespace

std::span<const CommandBinding> collection_command_bindings() { return kBindings; }

}  // namespace lumapost
