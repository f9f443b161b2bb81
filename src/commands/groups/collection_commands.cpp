// Commands of tags and lead sources. Tag commands hold the database lock for their operation;
// the lead-source save and archive take it themselves, since they release it before the
// contact-sync pass runs.
#include <vector>

#include "application/collections/lead_sources.h"
#include "application/collections/membership.h"
#include "application/collections/tags.h"
#include "commands/groups/command_groups.h"
#include "commands/groups/state_access.h"
#include "commands/records/collection_records.h"
#include "commands/results/collection_results.h"

namespace lumapost {
namespace {

// Uses the state's clock when one is set, and otherwise the process-wide system clock.
const Clock& clock_of(const AppState& state) { return state.clock ? *state.clock : SystemClock::instance(); }

// Moves the error out of a failed status. A success becomes JsonNull, so the reply body is null.
Result<JsonNull> as_null(Status status) {
  if (!status) return std::unexpected(std::move(status).error());
  return JsonNull{};
}

CommandResult<collections::Tag> save_tag(const CommandEnv& env, const SaveTagInput& input) {
  return with_state(env, [&](AppState& state) {
    // The guard returned by lock() is a temporary, so the lock is held until save_tag_record
    // returns and released at the end of the statement.
    return collections::save_tag_record(*state.db->lock(), input.value, clock_of(state));
  });
}

CommandResult<collections::CollectionPage<collections::Tag>> list_tags(const CommandEnv& env,
                                                                         const CollectionQuery& query) {
  return with_state(env, [&](AppState& state) { return collections::list_tag_page(*state.db->lock(), query.value); });
}

CommandResult<JsonNull> delete_tag(const CommandEnv& env, const EntityActionInput& input) {
  return with_state(env, [&](AppState& state) {
    return as_null(collections::delete_tag_record(*state.db->lock(), input.value, clock_of(state)));
  });
}

CommandResult<collections::MembershipChangeResult> change_tag_membership(const CommandEnv& env,
                                                                          const MembershipInput& input) {
  return with_state(env, [&](AppState& state) {
    return collections::change_collection_membership(*state.db->lock(), collections::CollectionKind::kTag,
                                                     input.value, clock_of(state));
  });
}

CommandResult<collections::LeadSource> save_lead_source(const CommandEnv& env, const SaveLeadSourceInput& input) {
  return with_state(env, [&](AppState& state) {
    // Receives the database itself instead of a locked handle, so no lock is held across the call
    // from here.
    return collections::save_lead_source_record(*state.db, input.value, clock_of(state));
  });
}

// The second parameter is a plain bool argument and takes no input record.
CommandResult<std::vector<collections::LeadSource>> list_lead_sources(const CommandEnv& env, bool include_archived) {
  return with_state(env, [&](AppState& state) {
    return collections::list_lead_source_records(*state.db->lock(), include_archived);
  });
}

CommandResult<JsonNull> archive_lead_source(const CommandEnv& env, const LeadSourceActionInput& input) {
  return with_state(env, [&](AppState& state) {
    // The archive result carries no value, so a success is reduced to JsonNull like delete_tag.
    return as_null(collections::archive_lead_source_record(*state.db, input.value, clock_of(state)));
  });
}

// These handlers sit in the anonymous namespace and are reachable only through this table.
constexpr CommandBinding kBindings[] = {
    bind<&save_tag>("save_tag"),
    bind<&list_tags>("list_tags"),
    bind<&delete_tag>("delete_tag"),
    bind<&change_tag_membership>("change_tag_membership"),
    bind<&save_lead_source>("save_lead_source"),
    bind<&list_lead_sources>("list_lead_sources"),
    bind<&archive_lead_source>("archive_lead_source"),
};

}  // namespace

// Returns a view over the static table, which stays valid for the whole program.
std::span<const CommandBinding> collection_command_bindings() { return kBindings; }

}  // namespace lumapost
