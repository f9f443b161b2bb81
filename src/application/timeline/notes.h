// Notes on contacts: typed texts that the user writes, edits, pins, deletes and restores.
//
//   create ---> live (pinned as asked) --delete (confirmed)--> deleted (unpinned)
//                ^  | update, pin, unpin                         |
//                |  +--> live                                    |
//                +------------------- restore -------------------+
//
// A deleted note can't be edited, pinned or deleted again, and a live one can't be restored:
// each of those is NotFound, like an unknown id. Deletion is soft; no operation removes a row.
// Every change sets `updated_at` (which moves the note to the top of the timeline) and writes
// one audit row in its transaction, keyed to the annotated contact, not the note: entity type and
// id of the note, summary {"noteId":"<id>"}, `occurred_at` equal to the new `updated_at`.
// A note change touches neither the contact row nor contact sync.
//
// Inputs are checked before the database is read, in the order the functions list; a failure
// after that rolls the change and its audit row back together.
//
// Thread-safety: the caller holds the database lock for the whole call.
#pragma once

#include <string>
#include <string_view>

#include "application/timeline/records.h"
#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::timeline {

inline constexpr const char* kInvalidNoteType = "invalid note type";
inline constexpr const char* kInvalidNoteBody = "note body must contain 1 to 10000 characters";
inline constexpr const char* kDeletionNeedsConfirmation = "note deletion requires confirmation";
inline constexpr std::size_t kMaxNoteBodyCharacters = 10'000;

// Validation kInvalidNoteType unless `note_type` is exactly "general", "call", "meeting" or
// "internal"; then kInvalidNoteBody when `body` is blank after trimming Unicode white space, or
// holds more than 10,000 code points as received (before trimming).
[[nodiscard]] Status validate_note_fields(std::string_view note_type, std::string_view body);

// kInvalidScope (scope.h), then the field checks; NotFound for an unknown contact (any lifecycle
// state will do). Stores the trimmed body; audits "note.created" only, even for a pinned note.
[[nodiscard]] Result<Note> create_note_record(db::Connection& db, const CreateNoteInput& input, const Clock& clock);

// The field checks; NotFound for an unknown or deleted note. Keeps `is_pinned` and `created_at`.
// Audits "note.updated".
[[nodiscard]] Result<Note> update_note_record(db::Connection& db, const UpdateNoteInput& input, const Clock& clock);

// Validation kDeletionNeedsConfirmation unless `confirmed`, checked before the note is looked up;
// NotFound for an unknown or already deleted note. Unpins the note. Audits "note.deleted".
[[nodiscard]] Result<Note> soft_delete_note(db::Connection& db, const NoteActionInput& input, const Clock& clock);

// NotFound for an unknown or live note; `confirmed` is not examined. The note comes back unpinned
// (deletion unpinned it). Audits "note.restored".
[[nodiscard]] Result<Note> restore_note_record(db::Connection& db, const NoteActionInput& input, const Clock& clock);

// NotFound for an unknown or deleted note. Asking for the state the note already has still
// succeeds, moves `updated_at` and audits. Audits "note.pinned" or "note.unpinned".
[[nodiscard]] Result<Note> set_note_pinned_flag(db::Connection& db, const SetNotePinnedInput& input,
                                                const Clock& clock);

// The note with this id in workspace 'local', live or deleted; NotFound when there is none.
[[nodiscard]] Result<Note> load_note(db::Connection& db, const std::string& note_id);

}  // namespace lumapost::timeline
