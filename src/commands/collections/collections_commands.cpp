// Commands of tags and lead sources. Tag commands hold the database lock for their operation;
// the lead-source save and archive take it themselves, since they release it before the
// contact-sync pass runs.
#include <vector>

#include "application/collections/lead_sources.h"
#include "application/collections/membership.h"
#include "application/collections/tags.h"
#include "commands/common/command_groups.h"
#include "commands/common/state_access.h"
#include "commands/collections/collections_json.h"
#include "commands/collections/collections_json.h"

namespace lumapost {
namespace {

// Tag commands run inside with_db, holding the database lock for the whole call, and pass the
// clock, which must be set since it is dereferenced.
Result<collections::Tag> save_tag(const CommandEnv& env, const collections::SaveTagInput& input) {
  return with_db(env, [&](db::Connection& db) {
    return collections::save_tag_record(db, input, *env.clock);
  });
}

// Listing needs no clock; every query key has a default, so any of them may be omitted.
Result<collections::CollectionPage<collections::Tag>> list_tags(const CommandEnv& env,
                                                                         const collections::CollectionQuery& query) {
  return with_db(env, [&](db::Connection& db) { return collections::list_tag_page(db, query); });
}

// Deletion goes through EntityActionInput, whose `confirmed` value is passed on for
// delete_tag_record to act on.
Status delete_tag(const CommandEnv& env, const collections::EntityActionInput& input) {
  return with_db(env, [&](db::Connection& db) {
    return collections::delete_tag_record(db, input, *env.clock);
  });
}

// The membership routine is shared across collection kinds; kTag makes this call act on tags, and
// the reply carries the affected count.
Result<collections::MembershipChangeResult> change_tag_membership(const CommandEnv& env,
                                                                          const collections::MembershipInput& input) {
  return with_db(env, [&](db::Connection& db) {
    return collections::change_collection_membership(db, collections::CollectionKind::kTag,
                                                     input, *env.clock);
  });
}

// Lead-source save and archive get the whole AppState and hand its connection to the callee
// unlocked; state.db must be non-null.
Result<collections::LeadSource> save_lead_source(const CommandEnv& env, const collections::SaveLeadSourceInput& input) {
  return with_state(env, [&](AppState& state) {
    return collections::save_lead_source_record(*state.db, input, *env.clock);
  });
}

// The argument is a bare bool rather than a record, so the command takes the include-archived flag
// alone; the read runs under with_db's lock.
Result<std::vector<collections::LeadSource>> list_lead_sources(const CommandEnv& env, bool include_archived) {
  return with_db(env, [&](db::Connection& db) {
    return collections::list_lead_source_records(db, include_archived);
  });
}

Status archive_lead_source(const CommandEnv& env, const collections::LeadSourceActionInput& input) {
  return with_state(env, [&](AppState& state) {
    return collections::archive_lead_source_record(*state.db, input, *env.clock);
  });
}

}  // namespace

// Names here are the command names clients send; each function's argument and result types must
// match a table and a writer in collections_json.
LP_COMMAND_BINDINGS(collection_command_bindings,
                    bind<&save_tag>("save_tag"),
                    bind<&list_tags>("list_tags"),
                    bind<&delete_tag>("delete_tag"),
                    bind<&change_tag_membership>("change_tag_membership"),
                    bind<&save_lead_source>("save_lead_source"),
                    bind<&list_lead_sources>("list_lead_sources"),
                    bind<&archive_lead_source>("archive_lead_source"))

}  // namespace lumapost
