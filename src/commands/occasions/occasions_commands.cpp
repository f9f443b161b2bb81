// Commands of occasions. Each takes the database lock for its operation only.
// An unbuilt row answers "not implemented" until its module binds its command function with bind<>.
#include <string>

#include <optional>

#include "application/occasions/occasion_rules.h"
#include "application/occasions/occasion_preview.h"
#include "application/occasions/occasion_skips.h"
#include "application/occasions/occasion_test_send.h"
#include "application/occasions/rule_actions.h"
#include "application/occasions/rule_listing.h"
#include "application/occasions/rule_save.h"
#include "application/occasions/run_history.h"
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

Result<occasions::OccasionRulePage> list_occasions(const CommandEnv& env, const OccasionQuery& query) {
  return with_db(env, [&](db::Connection& db) { return occasions::query_occasion_rules(db, *env.clock, query); });
}

Result<occasions::OccasionRule> save_occasion(const CommandEnv& env, const SaveOccasionInput& input) {
  return with_db(env, [&](db::Connection& db) { return occasions::upsert_occasion_rule(db, *env.clock, input); });
}

// The rule after the action, or null after archive and delete.
Result<std::optional<occasions::OccasionRule>> control_occasion(const CommandEnv& env,
                                                                const OccasionActionInput& input) {
  return with_db(env, [&](db::Connection& db) { return occasions::apply_occasion_action(db, *env.clock, input); });
}

Result<occasions::OccasionPreview> preview_occasion(const CommandEnv& env, const OccasionPreviewInput& input) {
  return with_db(env, [&](db::Connection& db) { return occasions::preview_occasion_rule(db, *env.clock, input); });
}

Result<occasions::UpcomingOccasionPage> list_upcoming_occasions(const CommandEnv& env,
                                                                const OccasionUpcomingQuery& query) {
  return with_db(env, [&](db::Connection& db) { return occasions::query_upcoming_occasions(db, *env.clock, query); });
}

// The new test campaign's id. Takes the state: the campaign's save and finalisation lock for themselves.
Result<std::string> test_occasion(const CommandEnv& env, const TestOccasionInput& input) {
  return with_state(env, [&](AppState& state) { return occasions::send_occasion_test(state, input); });
}

Status skip_occasion(const CommandEnv& env, const SkipOccasionInput& input) {
  return with_db(env, [&](db::Connection& db) { return occasions::insert_occasion_skip(db, *env.clock, input); });
}

Result<occasions::OccasionRunPage> list_occasion_runs(const CommandEnv& env, const OccasionRunQuery& query) {
  return with_db(env, [&](db::Connection& db) { return occasions::query_occasion_runs(db, *env.clock, query); });
}

}  // namespace

LP_COMMAND_BINDINGS(occasion_command_bindings,
                    bind<&list_occasions>("list_occasions"),
                    bind<&get_occasion>("get_occasion"),
                    bind<&save_occasion>("save_occasion"),
                    bind<&control_occasion>("control_occasion"),
                    bind<&preview_occasion>("preview_occasion"),
                    bind<&test_occasion>("test_occasion"),
                    bind<&list_upcoming_occasions>("list_upcoming_occasions"),
                    bind<&list_occasion_runs>("list_occasion_runs"),
                    bind<&skip_occasion>("skip_occasion"))

}  // namespace lumapost
