// The contact timeline: one contact's history as one stream, newest first, read in pages.
//
// Assembled on every request by one statement over seven sources (nothing is stored for it):
//
//   source                          id                         eventType                group
//   live notes of the contact       note:<note id>             note.<note type>         note
//   tags the contact carries        tag:<contact id>:<tag id>  tag.added                crm
//   campaign sends                  campaign:<recipient id>    campaign.<status>        campaign
//   stage changes of its deals      stage:<history id>         deal.stage_changed       crm
//   its tasks not deleted           task:<task id>             task.<status>            task
//   its consent records             consent:<record id>        consent.<state>          consent
//   audit rows keyed to it          audit:<audit id>           the stored event type    audit
//
// Events come by time, then id, both descending; ids compare byte-wise, so events of one
// millisecond keep one order across pages. The cursor (time, id) of the last event shown resumes
// exactly after it: an event added later with an older time appears on a later page, a newer one
// only when reading starts again from the top. No transaction and no count of the whole timeline:
// a page reads at most limit + 1 rows.
//
// Thread-safety: the caller holds the database lock for the whole call.
#pragma once

#include "application/timeline/records.h"
#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::timeline {

inline constexpr const char* kInvalidFilter = "invalid timeline filter";
inline constexpr const char* kInvalidPageSize = "invalid timeline page size";
inline constexpr const char* kIncompleteCursor = "timeline cursor is incomplete";
inline constexpr std::uint32_t kMaxTimelinePageSize = 100;

// Checks, in this order: kInvalidScope (scope.h), kInvalidFilter (not one of the seven lower-case
// values), kInvalidPageSize (limit outside 1 to 100), kIncompleteCursor (only one cursor member);
// then NotFound for an unknown contact (archived and trashed ones are served). Each note event
// carries its note; `summary` is a note's first 180 characters, a tag's or campaign's name,
// "<deal title> · <stage name>", a task's title, a consent record's source, and null for audit
// events. `has_more` is true only when an event follows the page.
[[nodiscard]] Result<TimelinePage> query_timeline_page(db::Connection& db, const TimelineQuery& query);

}  // namespace lumapost::timeline
