// The time arithmetic of occasion schedules: every send instant is computed in the rule's own
// IANA time zone (the system's tzdata), never the computer's.
//
// Instants are milliseconds since the Unix epoch (UTC). Local dates are calendar dates written
// "YYYY-MM-DD". The representable range is the years 0001 to 9999: an instant whose UTC or local
// date falls outside it is refused, and a search that would pass the year 9999 stops.
//
// All four operations are pure: no database, no state, no clock of their own (callers pass "now"
// or a run's reference). Every failure is a VALIDATION_ERROR with one of the detail texts named
// below. Thread-safe: the zone database is loaded once and only read afterwards.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "application/occasions/records.h"
#include "domain/app_error.h"

namespace lumapost::occasions {

// A Gregorian calendar date without a time.
struct LocalDate {
  int year = 1970;
  unsigned month = 1;
  unsigned day = 1;

  auto operator<=>(const LocalDate&) const = default;
};

// "YYYY-MM-DD", e.g. "2025-03-14" (the text of local_run_date).
std::string format_local_date(const LocalDate& date);

// The schedule's zone and local send time, read for one computation.
struct OccasionClock {
  std::string time_zone;
  int hour = 0;
  int minute = 0;
};

// Reads `send_time` as "%H:%M" (hour 0-23 and minute 0-59, one or two digits each, so "9:05" is
// 09:05; no seconds, suffix or trailing text) and checks that `time_zone` names a zone exactly as
// the database spells it. Errors in this order: "occasion send time must use HH:MM", then
// "occasion time zone must be a valid IANA zone".
[[nodiscard]] Result<OccasionClock> parse_occasion_clock(const OccasionScheduleInput& schedule);

// The local date of `instant_ms` in `time_zone`. Errors: "invalid time zone", then
// "invalid timestamp" (outside the representable range).
[[nodiscard]] Result<LocalDate> local_date_in_zone(std::int64_t instant_ms, std::string_view time_zone);

// The send instant on the local date `day_count` days after the reference's local date. When the
// send time occurs twice that day (clocks set back) the earlier instant. startsOn/endsOn are not
// applied. Errors: parse_occasion_clock's; "invalid timestamp" (reference or resulting date out
// of range); "send time does not exist in the selected time zone" (clocks set forward over it).
[[nodiscard]] Result<std::int64_t> occasion_send_at(const OccasionScheduleInput& schedule, std::int64_t reference_ms,
                                                    std::int64_t day_count);

// The detail of next_occasion_run_at's VALIDATION_ERROR when no local date within the bounds is left.
inline constexpr std::string_view kOccasionScheduleHasNoNextRun = "occasion schedule has no next run";

// The first send instant strictly after `reference_ms` on a local date within startsOn..endsOn
// (inclusive; a bound that is absent or not a real "YYYY-MM-DD" date sets none), searching 370
// local dates from the reference's own; a day whose send time does not exist is passed over.
// Callers pass "now", or a prepared run's scheduled instant plus 60,000 ms, so a run never finds
// its own instant again. Errors: parse_occasion_clock's; "invalid occasion schedule timestamp"
// (reference out of range); "occasion schedule has no next run"; "occasion schedule exceeds
// supported range" (the search passes the year 9999).
[[nodiscard]] Result<std::int64_t> next_occasion_run_at(const OccasionScheduleInput& schedule,
                                                        std::int64_t reference_ms);

}  // namespace lumapost::occasions
