/*
 * Gives Note, TimelineEvent and TimelinePage their writers by pairing each member with its
 * camel-case JSON key; these serve the write_json overloads the header declares for the three
 * records.
 */
#include "commands/timeline/timeline_json.h"

#include "infrastructure/json/field_writer.h"

namespace lumapost::timeline {

// Each out<> pairs a member with its key, and keys are written in this list's order, so reordering
// the entries reorders the JSON.
LP_RECORD_WRITER(Note, out<&R::id>("id"), out<&R::entity_type>("entityType"), out<&R::entity_id>("entityId"),
                 out<&R::note_type>("noteType"), out<&R::body>("body"), out<&R::is_pinned>("isPinned"),
                 out<&R::created_at>("createdAt"), out<&R::updated_at>("updatedAt"), out<&R::deleted_at>("deletedAt"))

LP_RECORD_WRITER(TimelineEvent, out<&R::id>("id"), out<&R::event_type>("eventType"), out<&R::group>("group"),
                 out<&R::summary>("summary"), out<&R::occurred_at>("occurredAt"), out<&R::note>("note"))

LP_RECORD_WRITER(TimelinePage, out<&R::data>("data"), out<&R::has_more>("hasMore"),
                 out<&R::next_before_occurred_at>("nextBeforeOccurredAt"), out<&R::next_before_id>("nextBeforeId"))

}  // namespace lumapost::timeline
