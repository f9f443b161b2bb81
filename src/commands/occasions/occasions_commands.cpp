// Commands of occasions. Each takes the database lock for its operation only.
// An unbuilt row answers "not implemented" until its module binds its command function with bind<>.
#include <string>

#include "application/occasions/occasion_rules.h"
#include "commands/common/command_groups.h"
#include "commands/common/state_access.h"
#include "commands/common/untabled_records.h"
#include "commands/occasions/occasions_json.h"

namespace lumapost {
namespace {

// The stored rule in its editable form; archived rules too (archiving leaves a rule paused).
Result<occasions::SaveOccasionInput> get_occasion(const CommandEnv& env, const OccasionIdInput& input) {
  return with_db(env, [&](db::Connection& db) { return occasions::load_occasion_rule(db, input.id); });
}

const CommandBinding kBindings[] = {
    unbuilt<OccasionQuery>("list_occasions"),
    bind<&get_occasion>("get_occasion"),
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
