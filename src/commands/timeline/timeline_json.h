// Argument records of the note and timeline commands: the field tables of the timeline module's
// own inputs, in the module's namespace so decoding finds them by argument lookup.
//
// Every note input member is required and null is refused for each; a timeline query may omit
// its cursor members (or send them as null), and its array form holds all six.
//
// Thread-safety: the tables are immutable; decoding is stateless.
//
// Writing the results of the note and timeline commands: `Note`, `TimelineEvent` and
// `TimelinePage`, each with every key present in the order the timeline module declares them.
//
// Thread-safety: stateless.
#pragma once

#include "application/timeline/records.h"
#include "commands/common/record_table.h"
#include "commands/common/result_writer.h"

namespace lumapost::timeline {

LP_RECORD_TABLE(CreateNoteInput, false, field<&CreateNoteInput::entity_type>("entityType"),
                field<&CreateNoteInput::entity_id>("entityId"), field<&CreateNoteInput::note_type>("noteType"),
                field<&CreateNoteInput::body>("body"), field<&CreateNoteInput::is_pinned>("isPinned"))

LP_RECORD_TABLE(UpdateNoteInput, false, field<&UpdateNoteInput::id>("id"),
                field<&UpdateNoteInput::note_type>("noteType"), field<&UpdateNoteInput::body>("body"))

LP_RECORD_TABLE(NoteActionInput, false, field<&NoteActionInput::id>("id"),
                field<&NoteActionInput::confirmed>("confirmed"))

LP_RECORD_TABLE(SetNotePinnedInput, false, field<&SetNotePinnedInput::id>("id"),
                field<&SetNotePinnedInput::is_pinned>("isPinned"))

LP_RECORD_TABLE(TimelineQuery, false, field<&TimelineQuery::entity_type>("entityType"),
                field<&TimelineQuery::entity_id>("entityId"), field<&TimelineQuery::filter>("filter"),
                field<&TimelineQuery::before_occurred_at>("beforeOccurredAt"),
                field<&TimelineQuery::before_id>("beforeId"), field<&TimelineQuery::limit>("limit"))

}  // namespace lumapost::timeline

namespace lumapost {

using timeline::CreateNoteInput;
using timeline::NoteActionInput;
using timeline::SetNotePinnedInput;
using timeline::TimelineQuery;
using timeline::UpdateNoteInput;

}  // namespace lumapost

namespace lumapost::timeline {

void write_json(json::JsonWriter& w, const Note& n);
void write_json(json::JsonWriter& w, const TimelineEvent& e);
void write_json(json::JsonWriter& w, const TimelinePage& p);

}  // namespace lumapost::timeline
