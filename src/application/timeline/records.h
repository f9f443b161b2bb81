// The records of notes and the contact timeline: the note every note command returns, the four
// note inputs, the timeline query and its page. Plain values, safe to copy between threads.
//
// Members are listed in declared order; that order is the key order of a written record and the
// element order of a record sent as an array. Every member of a note input is required.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumapost::timeline {

// Note: id, entityType, entityId, noteType, body, isPinned, createdAt, updatedAt, deletedAt.
// `deleted_at` is empty for a live note; a deleted note is never pinned.
struct Note {
  std::string id;
  std::string entity_type;  // "contact" (rows of older versions may hold "conversation")
  std::string entity_id;
  std::string note_type;  // as stored: "general", "call", "meeting", "internal" (older: "follow_up")
  std::string body;       // trimmed at both ends, inner line breaks kept
  bool is_pinned = false;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;  // the last change of any kind; where the timeline places the note
  std::optional<std::int64_t> deleted_at;

  bool operator==(const Note&) const = default;
};

// CreateNoteInput: entityType, entityId, noteType, body, isPinned.
struct CreateNoteInput {
  std::string entity_type;
  std::string entity_id;
  std::string note_type;
  std::string body;
  bool is_pinned = false;
};

// UpdateNoteInput: id, noteType, body.
struct UpdateNoteInput {
  std::string id;
  std::string note_type;
  std::string body;
};

// NoteActionInput: id, confirmed. Deleting needs `confirmed`; restoring ignores it.
struct NoteActionInput {
  std::string id;
  bool confirmed = false;
};

// SetNotePinnedInput: id, isPinned.
struct SetNotePinnedInput {
  std::string id;
  bool is_pinned = false;
};

// TimelineQuery: entityType, entityId, filter, beforeOccurredAt, beforeId, limit.
//   filter: "all", "note", "crm", "campaign", "task", "consent" or "audit".
//   beforeOccurredAt and beforeId: the cursor of the last event shown, both or neither.
//   limit: 1 to 100 events.
struct TimelineQuery {
  std::string entity_type;
  std::string entity_id;
  std::string filter;
  std::optional<std::int64_t> before_occurred_at;
  std::optional<std::string> before_id;
  std::uint32_t limit = 0;
};

// TimelineEvent: id, eventType, group, summary, occurredAt, note.
// `id` is unique within one contact's timeline ("note:<id>", "tag:<contact>:<tag>", ...);
// `note` is set for note events only.
struct TimelineEvent {
  std::string id;
  std::string event_type;
  std::string group;  // "note", "crm", "campaign", "task", "consent" or "audit"
  std::optional<std::string> summary;
  std::int64_t occurred_at = 0;
  std::optional<Note> note;

  bool operator==(const TimelineEvent&) const = default;
};

// TimelinePage: data, hasMore, nextBeforeOccurredAt, nextBeforeId. The two cursor members are
// the last event's time and id when `has_more`, else both empty.
struct TimelinePage {
  std::vector<TimelineEvent> data;
  bool has_more = false;
  std::optional<std::int64_t> next_before_occurred_at;
  std::optional<std::string> next_before_id;
};

}  // namespace lumapost::timeline
