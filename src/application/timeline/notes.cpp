/*
 * Keeps notes on a record and audits every change. Creation checks scope, fields and the contact,
 * then inserts the note, writes an audit row and reloads the note in one transaction. Each later
 * change goes through change_note. It reads the note's owner, runs one conditional UPDATE and
 * treats zero changed rows as NotFound. It then audits against the owner and reloads the note
 * before committing. Audit rows carry only the note id.
 */
#include "application/timeline/notes.h"

#include <array>
#include <cstdint>

#include "application/audit/audit_log.h"
#include "application/timeline/scope.h"
#include "domain/ids.h"
#include "infrastructure/database/row_reads.h"
#include "infrastructure/database/row_writes.h"
#include "infrastructure/json/json_writer.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::timeline {
namespace {

// New notes always start live (deleted_at NULL) in workspace 'local'.
static constexpr char kInsertNote[] =
    "INSERT INTO notes (id, workspace_id, entity_type, entity_id, note_type, body, is_pinned, created_at, "
    "updated_at, deleted_at) VALUES (?, 'local', ?, ?, ?, ?, ?, ?, ?, NULL)";
static constexpr char kSelectNote[] =
    "SELECT id, entity_type, entity_id, note_type, body, is_pinned, created_at, updated_at, deleted_at "
    "FROM notes WHERE id = ? AND workspace_id = 'local'";
// Read before each change so the audit row is keyed to the annotated record, not to the note.
static constexpr char kSelectNoteOwner[] =
    "SELECT entity_type, entity_id FROM notes WHERE id = ? AND workspace_id = 'local'";

// The changes of an existing note: ?1 is the time of the change, ?2 the note id. Each changes no
// row when the note is in the wrong state, which the caller reports as NotFound.
static constexpr char kUpdateNote[] =
    "UPDATE notes SET note_type = ?3, body = ?4, updated_at = ?1 "
    "WHERE id = ?2 AND workspace_id = 'local' AND deleted_at IS NULL";
// Deleting also unpins, so a restored note comes back unpinned.
static constexpr char kDeleteNote[] =
    "UPDATE notes SET deleted_at = ?1, is_pinned = 0, updated_at = ?1 "
    "WHERE id = ?2 AND workspace_id = 'local' AND deleted_at IS NULL";
// Matches only deleted notes, so restoring a live note changes no row and reports NotFound.
static constexpr char kRestoreNote[] =
    "UPDATE notes SET deleted_at = NULL, updated_at = ?1 "
    "WHERE id = ?2 AND workspace_id = 'local' AND deleted_at IS NOT NULL";
// is_pinned is not compared, so pinning a pinned note still matches one row, bumps updated_at and
// is audited.
static constexpr char kPinNote[] =
    "UPDATE notes SET is_pinned = ?3, updated_at = ?1 "
    "WHERE id = ?2 AND workspace_id = 'local' AND deleted_at IS NULL";

// Matched exactly and case-sensitively by validate_note_fields.
constexpr std::array<std::string_view, 4> kNoteTypes = {"general", "call", "meeting", "internal"};

// The record a note annotates: what its audit rows are keyed to.
struct NoteOwner {
  std::string entity_type;
  std::string entity_id;
};

Result<NoteOwner> lookup_note_owner(db::Connection& db, const std::string& note_id) {
  return db::query_found(db, kSelectNoteOwner, {note_id}, [](const db::Statement& row) -> Result<NoteOwner> {
    return NoteOwner{row.column_text(0), row.column_text(1)};
  });
}

// {"noteId":"<id>"}: the only thing a note's audit row says about it, never its text.
std::string note_audit_summary(std::string_view note_id) {
  std::string summary = "{\"noteId\":";
  // The id is escaped as a JSON string, so the summary stays valid JSON whatever the id holds.
  json::append_json_string(summary, note_id);
  summary += '}';
  return summary;
}

Status record_note_audit(db::Connection& db, const Clock& clock, std::string_view event_type, const NoteOwner& owner,
                         std::string_view note_id, std::int64_t now) {
  return record_collection_audit(db, clock, event_type, owner.entity_type, owner.entity_id, now,
                                 note_audit_summary(note_id));
}

// Runs one of the change statements on note `id` (binding its own values with `bind_extra`), audits
// `event_type` and reads the note back, all in one transaction.
template <typename BindExtra>
Result<Note> change_note(db::Connection& db, const Clock& clock, const std::string& id, const char* sql,
                         std::string_view event_type, BindExtra bind_extra) {
  // An error from this lookup returns before any transaction opens.
  LP_TRY(const NoteOwner owner, lookup_note_owner(db, id));
  // One timestamp serves the UPDATE and the audit row, so their times are equal.
  const std::int64_t now = clock.now_ms();
  LP_TRY(auto tx, db::Transaction::begin(db));
  LP_TRY(auto update, db.prepare(sql));
  // Every change statement uses ?1 for the time and ?2 for the id; bind_extra binds from ?3 on.
  update.bind(1, now).bind(2, id);
  bind_extra(update);
  LP_TRY_STATUS(update.run());
  // Zero changes means the note is in the wrong state for this statement; the return comes before
  // commit, so nothing from this call is committed.
  if (db.changes() == 0) return fail(AppError::not_found());
  LP_TRY_STATUS(record_note_audit(db, clock, event_type, owner, id, now));
  // Reloaded inside the transaction, so the result shows this change.
  LP_TRY(Note note, load_note(db, id));
  LP_TRY_STATUS(tx.commit());
  return note;
}

// For the delete and restore statements, which use only ?1 and ?2.
void bind_nothing(db::Statement& /*statement*/) {}

}  // namespace

Status validate_note_fields(std::string_view note_type, std::string_view body) {
  bool known_type = false;
  for (const auto type : kNoteTypes) known_type = known_type || type == note_type;
  if (!known_type) return fail(AppError::validation(kInvalidNoteType));
  // The limit counts the body as sent, so surrounding blanks count against it.
  if (trim_text(body).empty() || count_code_points(body) > kMaxNoteBodyCharacters) {
    // Example: a body of only blanks is empty once trimmed and fails here.
    return fail(AppError::validation(kInvalidNoteBody));
  }
  return {};
}

Result<Note> create_note_record(db::Connection& db, const CreateNoteInput& input, const Clock& clock) {
  LP_TRY_STATUS(check_timeline_scope(input.entity_type, input.entity_id));
  LP_TRY_STATUS(validate_note_fields(input.note_type, input.body));
  // Checked before the transaction opens; the note is keyed by input.entity_id.
  LP_TRY_STATUS(ensure_contact_exists(db, input.entity_id));
  const std::int64_t now = clock.now_ms();
  const std::string id = new_uuid_v7(clock);
  LP_TRY(auto tx, db::Transaction::begin(db));
  // The body is stored trimmed, although the length limit counted it untrimmed.
  LP_TRY_STATUS(db::run_bound(db, kInsertNote, id, input.entity_type, input.entity_id, input.note_type,
                              trim_text(input.body), input.is_pinned, now, now));
  LP_TRY_STATUS(record_note_audit(db, clock, "note.created", {input.entity_type, input.entity_id}, id, now));
  LP_TRY(Note note, load_note(db, id));
  LP_TRY_STATUS(tx.commit());
  return note;
}

Result<Note> update_note_record(db::Connection& db, const UpdateNoteInput& input, const Clock& clock) {
  // The same rules as creation; only type and body change, and the pinned flag is untouched.
  LP_TRY_STATUS(validate_note_fields(input.note_type, input.body));
  const std::string body = trim_text(input.body);
  return change_note(db, clock, input.id, kUpdateNote, "note.updated",
                     [&](db::Statement& update) { update.bind(3, input.note_type).bind(4, body); });
}

Result<Note> soft_delete_note(db::Connection& db, const NoteActionInput& input, const Clock& clock) {
  // The confirmation is checked before the note is read.
  if (!input.confirmed) return fail(AppError::validation(kDeletionNeedsConfirmation));
  return change_note(db, clock, input.id, kDeleteNote, "note.deleted", bind_nothing);
}

Result<Note> restore_note_record(db::Connection& db, const NoteActionInput& input, const Clock& clock) {
  return change_note(db, clock, input.id, kRestoreNote, "note.restored", bind_nothing);
}

Result<Note> set_note_pinned_flag(db::Connection& db, const SetNotePinnedInput& input, const Clock& clock) {
  // The event name follows the requested flag, not whether the flag actually changed.
  return change_note(db, clock, input.id, kPinNote, input.is_pinned ? "note.pinned" : "note.unpinned",
                     [&](db::Statement& update) { update.bind(3, input.is_pinned); });
}

Result<Note> load_note(db::Connection& db, const std::string& note_id) {
  // Deleted notes are read too, so a delete returns the note with deleted_at set.
  return db::query_found(db, kSelectNote, {note_id}, [](const db::Statement& row) -> Result<Note> {
    return Note{.id = row.column_text(0),
                .entity_type = row.column_text(1),
                .entity_id = row.column_text(2),
                .note_type = row.column_text(3),
                .body = row.column_text(4),
                .is_pinned = row.column_int64(5) != 0,
                .created_at = row.column_int64(6),
                .updated_at = row.column_int64(7),
                .deleted_at = row.column_optional_int64(8)};
  });
}

}  // namespace lumapost::timeline
