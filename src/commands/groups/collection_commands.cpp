// Commands of tags and lead sources.
// An unbuilt row answers "not implemented" until its module binds its command function with bind<>.
#include <string>

#include "commands/groups/command_groups.h"
#include "commands/records/untabled_records.h"

namespace lumapost {
namespace {

constexpr CommandBinding kBindings[] = {
    unbuilt<SaveTagInput>("save_tag"),
    unbuilt<CollectionQuery>("list_tags"),
    unbuilt<EntityActionInput>("delete_tag"),
    unbuilt<MembershipInput>("change_tag_membership"),
    unbuilt<SaveLeadSourceInput>("save_lead_source"),
    unbuilt<bool>("list_lead_sources"),
    unbuilt<LeadSourceActionInput>("archive_lead_source"),
};

}  // namespace

std::span<const CommandBinding> collection_command_bindings() { return kBindings; }

}  // namespace lumapost
