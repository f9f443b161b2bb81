#include "commands/timeline/timeline_json.h"

namespace lumapost::timeline {

void write_json(json::JsonWriter& w, const Note& n) {
  w.begin_object()
      .key("id").value(n.id)
      .key("entityType").value(n.entity_type)
      .key("entityId").value(n.entity_id)
      .key("noteType").value(n.note_type)
      .key("body").value(n.body)
      .key("isPinned").value(n.is_pinned)
      .key("createdAt").value(n.created_at)
      .key("updatedAt").value(n.updated_at)
      .key("deletedAt").value(n.deleted_at)
      .end_object();
}

void write_json(json::JsonWriter& w, const TimelineEvent& e) {
  w.begin_object()
      .key("id").value(e.id)
      .key("eventType").value(e.event_type)
      .key("group").value(e.group)
      .key("summary").value(e.summary)
      .key("occurredAt").value(e.occurred_at)
      .key("note");
  lumapost::write_json(w, e.note);
  w.end_object();
}

void write_json(json::JsonWriter& w, const TimelinePage& p) {
  w.begin_object().key("data");
  lumapost::write_json(w, p.data);
  w.key("hasMore").value(p.has_more)
      .key("nextBeforeOccurredAt").value(p.next_before_occurred_at)
      .key("nextBeforeId").value(p.next_before_id)
      .end_object();
}

}  // namespace lumapost::timeline
