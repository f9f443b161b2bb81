// Commands of notes and the contact timeline. Each takes the database lock for its operation
// only; none runs a contact-sync pass, as notes are not part of what contact sync exchanges.
#include "application/timeline/notes.h"
#include "application/timeline/timeline.h"
#include "commands/common/command_groups.h"
#include "commands/common/state_access.h"
#include "commands/timeline/timeline_json.h"
#include "commands/timeline/timeline_json.h"

namespace lumapost {
namespace {

// Runs one note operation under the database lock with the state's clock.
template <typename Input, typename Operation>
Result<timeline::Note> run_note_operation(const CommandEnv& env, const Input& input, Operation operation) {
  return with_db(env, [&](db::Connection& db) { return operation(db, input, *env.clock); });
}

Result<timeline::Note> create_note(const CommandEnv& env, const CreateNoteInput& input) {
  return run_note_operation(env, input, timeline::create_note_record);
}

Result<timeline::Note> update_note(const CommandEnv& env, const UpdateNoteInput& input) {
  return run_note_operation(env, input, timeline::update_note_record);
}

Result<timeline::Note> delete_note(const CommandEnv& env, const NoteActionInput& input) {
  return run_note_operation(env, input, timeline::soft_delete_note);
}

Result<timeline::Note> restore_note(const CommandEnv& env, const NoteActionInput& input) {
  return run_note_operation(env, input, timeline::restore_note_record);
}

Result<timeline::Note> set_note_pinned(const CommandEnv& env, const SetNotePinnedInput& input) {
  return run_note_operation(env, input, timeline::set_note_pinned_flag);
}

Result<timeline::TimelinePage> list_timeline(const CommandEnv& env, const TimelineQuery& query) {
  return with_db(env, [&](db::Connection& db) { return timeline::query_timeline_page(db, query); });
}

}  // namespace

LP_COMMAND_BINDINGS(timeline_command_bindings,
                    bind<&create_note>("create_note"),
                    bind<&update_note>("update_note"),
                    bind<&delete_note>("delete_note"),
                    bind<&restore_note>("restore_note"),
                    bind<&set_note_pinned>("set_note_pinned"),
                    bind<&list_timeline>("list_timeline"))

}  // namespace lumapost
