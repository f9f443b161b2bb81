// Commands of occasions.
// An unbuilt row answers "not implemented" until its module binds its command function with bind<>.
#include <string>

#include "commands/common/command_groups.h"
#include "commands/common/untabled_records.h"

namespace lumapost {
namespace {

const CommandBinding kBindings[] = {
    unbuilt<OccasionQuery>("list_occasions"),
    unbuilt<OccasionIdInput>("get_occasion"),
    unbuilt<SaveOccasionInput>("save_occasion"),
    unbuilt<OccasionActionInput>("control_occasion"),
    unbuilt<OccasionPreviewInput>("preview_occasion"),
    unbuilt<TestOccasionInput>("test_occasion"),
    unbuilt<OccasionUpcomingQuery>("list_upcoming_occasions"),
    unbuilt<OccasionRunQuery>("list_occasion_runs"),
    unbuilt<SkipOccasionInput>("skip_occasion"),
};

}  // namespace

std::span<const CommandBinding> occasion_command_bindings() { return kBindings; }

}  // namespace lumapost
