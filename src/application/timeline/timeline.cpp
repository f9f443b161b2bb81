/*
 * Validates a timeline query without touching the database, confirms the contact exists, then runs
 * one prepared statement and turns each row into an event. Rows are kept in the order the
 * statement returns them. The statement is asked for one row more than the limit; that extra row
 * only signals `has_more` and is dropped. Columns 0 to 4 hold the event, and columns 5 to 12 hold
 * the note of a note event.
 */
#include "application/timeline/timeline.h"

#include <array>
#include <string_view>

#include "application/timeline/internal/timeline_sql.h"
#include "application/timeline/scope.h"

namespace lumapost::timeline {
namespace {

constexpr std::array<std::string_view, 7> kFilters = {"all", "note", "crm", "campaign", "task", "consent", "audit"};

Status check_query(const TimelineQuery& query) {
  LP_TRY_STATUS(check_timeline_scope(query.entity_type, query.entity_id));
  bool known_filter = false;
  // The match is exact and case-sensitive, so "Note" or an empty filter fails.
  for (const auto filter : kFilters) known_filter = known_filter || filter == query.filter;
  if (!known_filter) return fail(AppError::validation(kInvalidFilter));
  // A limit of 0 or 101 fails; 1 and 100 pass.
  if (query.limit < 1 || query.limit > kMaxTimelinePageSize) return fail(AppError::validation(kInvalidPageSize));
  if (query.before_occurred_at.has_value() != query.before_id.has_value()) {
    return fail(AppError::validation(kIncompleteCursor));
  }
  return {};
}

// The note of a note event; the note columns are null on every other row.
std::optional<Note> note_of(const db::Statement& row) {
  // A null note id in column 5 marks a row that is not a note event. `deleted_at` is always left
  // empty because only live notes feed the timeline.
  if (row.is_null(5)) return std::nullopt;
  return Note{.id = row.column_text(5),
              .entity_type = row.column_optional_text(6).value_or(""),
              .entity_id = row.column_optional_text(7).value_or(""),
              .note_type = row.column_optional_text(8).value_or(""),
              .body = row.column_optional_text(9).value_or(""),
              .is_pinned = row.column_optional_int64(10).value_or(0) != 0,
              .created_at = row.column_optional_int64(11).value_or(0),
              .updated_at = row.column_optional_int64(12).value_or(0),
              .deleted_at = std::nullopt};
}

}  // namespace

Result<TimelinePage> query_timeline_page(db::Connection& db, const TimelineQuery& query) {
  LP_TRY_STATUS(check_query(query));
  LP_TRY(const std::string contact_id, ensure_contact_exists(db, query.entity_id));
  LP_TRY(auto select, db.prepare(internal::kSelectTimelinePage));
  // Parameter 7 asks for limit + 1 rows, widened to 64 bits first: with a limit of 20 the
  // statement returns up to 21 rows.
  select.bind(1, query.entity_type)
      .bind(2, query.entity_id)
      .bind(3, contact_id)
      .bind(4, query.filter)
      .bind(5, query.before_occurred_at)
      .bind(6, query.before_id)
      .bind(7, static_cast<std::int64_t>(query.limit) + 1);
  TimelinePage page;
  page.data.reserve(query.limit + 1);
  for (;;) {
    LP_TRY(const bool has_row, select.step());
    if (!has_row) break;
    page.data.push_back(TimelineEvent{.id = select.column_text(0),
                                      .event_type = select.column_text(1),
                                      .group = select.column_text(2),
                                      .summary = select.column_optional_text(3),
                                      .occurred_at = select.column_int64(4),
                                      .note = note_of(select)});
  }
  // With a limit of 20 and 21 rows read, the 21st is dropped, `has_more` is set, and the cursor
  // becomes the 20th event's time and id, so the next call resumes right after it. With 20 rows or
  // fewer, both cursor members stay empty.
  if (page.data.size() > query.limit) {
    page.data.resize(query.limit);
    page.has_more = true;
    page.next_before_occurred_at = page.data.back().occurred_at;
    page.next_before_id = page.data.back().id;
  }
  return page;
}

}  // namespace lumapost::timeline
