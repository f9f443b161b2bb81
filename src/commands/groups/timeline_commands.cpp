// Commands of notes and the contact timeline. Each takes the database lock for its operation
// only; none runs a contact-sync pass, as notes are not part of what contact sync exchanges.
#include "application/timeline/notes.h"
#include "application/timeline/timeline.h"
#include "commands/groups/command_groups.h"
#include "commands/groups/note_commands.h"
#include "commands/groups/state_access.h"
#include "commands/records/timeline_records.h"
#include "commands/results/timeline_results.h"

namespace lumapost {
namespace {

const Clock& clock_of(const AppState& state) { return state.clock ? *state.clock : SystemClock::instance(); }

// Runs one note operation under the database lock with the state's clock.
template <typename Input, typename Operation>
CommandResult<timeline::Note> run_note_operation(const CommandEnv& env, const Input& input, Operation operation) {
  return with_state(env, [&](AppState& state) { return operation(*state.db->lock(), input, clock_of(state)); });
}

CommandResult<timeline::Note> create_note(const CommandEnv& env, const CreateNoteInput& input) {
  return run_note_operation(env, input, timeline::create_note_record);
}

CommandResult<timeline::Note> delete_note(const CommandEnv& env, const NoteActionInput& input) {
  return run_note_operation(env, input, timeline::soft_delete_note);
}

CommandResult<timeline::Note> restore_note(const CommandEnv& env, const NoteActionInput& input) {
  return run_note_operation(env, input, timeline::restore_note_record);
}

CommandResult<timeline::Note> set_note_pinned(const CommandEnv& env, const SetNotePinnedInput& input) {
  return run_note_operation(env, input, timeline::set_note_pinned_flag);
}

CommandResult<timeline::TimelinePage> list_timeline(const CommandEnv& env, const TimelineQuery& query) {
  return with_state(env, [&](AppState& state) { return timeline::query_timeline_page(*state.db->lock(), query); });
}

constexpr CommandBinding kBindings[] = {
    bind<&create_note>("create_note"),
    bind<&delete_note>("delete_note"),
    bind<&restore_note>("restore_note"),
    bind<&set_note_pinned>("set_note_pinned"),
    bind<&list_timeline>("list_timeline"),
};

}  // namespace

CommandResult<timeline::Note> update_note(const CommandEnv& env, const UpdateNoteInput& input) {
  return run_note_operation(env, input, timeline::update_note_record);
}

std::span<const CommandBinding> timeline_command_bindings() { return kBindings; }

}  // namespace lumapost
