// Commands of notes and the contact timeline.
// An unbuilt row answers "not implemented" until its module binds its command function with bind<>.
#include <string>

#include "commands/groups/command_groups.h"
#include "commands/records/untabled_records.h"

namespace lumapost {
namespace {

constexpr CommandBinding kBindings[] = {
    unbuilt<CreateNoteInput>("create_note"),
    unbuilt<NoteActionInput>("delete_note"),
    unbuilt<NoteActionInput>("restore_note"),
    unbuilt<SetNotePinnedInput>("set_note_pinned"),
    unbuilt<TimelineQuery>("list_timeline"),
};

}  // namespace

std::span<const CommandBinding> timeline_command_bindings() { return kBindings; }

}  // namespace lumapost
