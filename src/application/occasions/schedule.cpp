#include "application/occasions/schedule.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>

#include <date/date.h>
#include <date/tz.h>

namespace lumapost::occasions {
namespace {

using Seconds = std::chrono::seconds;
using SysSeconds = date::sys_time<Seconds>;
using LocalSeconds = date::local_time<Seconds>;

constexpr char kBadSendTime[] = "occasion send time must use HH:MM";
constexpr char kBadScheduleZone[] = "occasion time zone must be a valid IANA zone";
constexpr char kBadZone[] = "invalid time zone";
constexpr char kBadTimestamp[] = "invalid timestamp";
constexpr char kBadReference[] = "invalid occasion schedule timestamp";
constexpr char kPastRange[] = "occasion schedule exceeds supported range";
constexpr char kSkippedSendTime[] = "send time does not exist in the selected time zone";

// 370 and not 366: a start date up to 369 days ahead still yields a run.
constexpr int kSearchDays = 370;

// Four-digit years only, so that every date in range has its "YYYY-MM-DD" text.
constexpr date::local_days kFirstDay{date::year{1} / 1 / 1};
constexpr date::local_days kLastDay{date::year{9999} / 12 / 31};
constexpr std::int64_t kFirstSecond = date::sys_days{date::year{1} / 1 / 1}.time_since_epoch().count() * 86400LL;
constexpr std::int64_t kLastSecond =
    date::sys_days{date::year{9999} / 12 / 31}.time_since_epoch().count() * 86400LL + 86399;

// The zone database throws on a name it does not hold (and when tzdata cannot be read at all);
// both mean "no such zone" here. Names match exactly: the lookup is case-sensitive.
const date::time_zone* find_zone(std::string_view name) {
  try {
    return date::locate_zone(name);
  } catch (const std::exception&) {
    return nullptr;
  }
}

// One or two decimal digits at the front of `text`, at most `max`; consumed when read.
std::optional<int> take_clock_field(std::string_view& text, int max) {
  std::size_t length = 0;
  int value = 0;
  while (length < 2 && length < text.size() && text[length] >= '0' && text[length] <= '9') {
    value = value * 10 + (text[length] - '0');
    ++length;
  }
  if (length == 0 || value > max) return std::nullopt;
  text.remove_prefix(length);
  return value;
}

// "%H:%M" read by hand: strptime-style readers skip blanks or stop early and leave trailing text.
std::optional<std::pair<int, int>> read_send_time(std::string_view text) {
  const auto hour = take_clock_field(text, 23);
  if (!hour || text.empty() || text.front() != ':') return std::nullopt;
  text.remove_prefix(1);
  const auto minute = take_clock_field(text, 59);
  if (!minute || !text.empty()) return std::nullopt;
  return std::pair{*hour, *minute};
}

// A "YYYY-MM-DD" text that names a real day; "2025-02-30" is none (and is not moved to March).
std::optional<date::local_days> read_bound(const std::optional<std::string>& text) {
  if (!text || text->size() != 10 || (*text)[4] != '-' || (*text)[7] != '-') return std::nullopt;
  int fields[3] = {0, 0, 0};
  const std::size_t starts[3] = {0, 5, 8};
  const std::size_t lengths[3] = {4, 2, 2};
  for (int f = 0; f < 3; ++f) {
    for (std::size_t i = starts[f]; i < starts[f] + lengths[f]; ++i) {
      const char c = (*text)[i];
      if (c < '0' || c > '9') return std::nullopt;
      fields[f] = fields[f] * 10 + (c - '0');
    }
  }
  const date::year_month_day day{date::year{fields[0]}, date::month{static_cast<unsigned>(fields[1])},
                                 date::day{static_cast<unsigned>(fields[2])}};
  if (!day.ok()) return std::nullopt;
  return date::local_days{day};
}

struct ParsedClock {
  const date::time_zone* zone = nullptr;
  int hour = 0;
  int minute = 0;
};

Result<ParsedClock> parse_clock(const OccasionScheduleInput& schedule) {
  const auto time = read_send_time(schedule.send_time);
  if (!time) return fail(AppError::validation(kBadSendTime));
  const date::time_zone* zone = find_zone(schedule.time_zone);
  if (zone == nullptr) return fail(AppError::validation(kBadScheduleZone));
  return ParsedClock{zone, time->first, time->second};
}

// The local date of an instant: its whole seconds plus the zone's offset at that instant.
std::optional<date::local_days> local_day_of(const date::time_zone& zone, std::int64_t instant_ms) {
  std::int64_t seconds = instant_ms / 1000;
  if (instant_ms % 1000 < 0) --seconds;
  if (seconds < kFirstSecond || seconds > kLastSecond) return std::nullopt;
  const SysSeconds instant{Seconds{seconds}};
  const LocalSeconds local{instant.time_since_epoch() + zone.get_info(instant).offset};
  const auto day = date::floor<date::days>(local);
  if (day < kFirstDay || day > kLastDay) return std::nullopt;
  return day;
}

// The send instant of one local date in ms, or none when the clocks skip the send time that day.
// A time that occurs twice (clocks set back) gives the earlier instant.
std::optional<std::int64_t> send_instant(const ParsedClock& clock, date::local_days day) {
  const LocalSeconds local = day + std::chrono::hours{clock.hour} + std::chrono::minutes{clock.minute};
  const date::local_info info = clock.zone->get_info(local);
  if (info.result == date::local_info::nonexistent) return std::nullopt;
  Seconds utc = local.time_since_epoch() - info.first.offset;
  if (info.result == date::local_info::ambiguous) utc = std::min(utc, local.time_since_epoch() - info.second.offset);
  return static_cast<std::int64_t>(utc.count()) * 1000;
}

}  // namespace

std::string format_local_date(const LocalDate& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", date.year, date.month, date.day);
  return text;
}

Result<OccasionClock> parse_occasion_clock(const OccasionScheduleInput& schedule) {
  LP_TRY(const ParsedClock clock, parse_clock(schedule));
  return OccasionClock{schedule.time_zone, clock.hour, clock.minute};
}

Result<LocalDate> local_date_in_zone(std::int64_t instant_ms, std::string_view time_zone) {
  const date::time_zone* zone = find_zone(time_zone);
  if (zone == nullptr) return fail(AppError::validation(kBadZone));
  const auto day = local_day_of(*zone, instant_ms);
  if (!day) return fail(AppError::validation(kBadTimestamp));
  const date::year_month_day ymd{*day};
  return LocalDate{static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day())};
}

Result<std::int64_t> occasion_send_at(const OccasionScheduleInput& schedule, std::int64_t reference_ms,
                                      std::int64_t day_count) {
  LP_TRY(const ParsedClock clock, parse_clock(schedule));
  const auto reference_day = local_day_of(*clock.zone, reference_ms);
  if (!reference_day) return fail(AppError::validation(kBadTimestamp));
  // Checked before adding so that no count can overflow the day arithmetic.
  const std::int64_t span = (kLastDay - kFirstDay).count();
  if (day_count > span || day_count < -span) return fail(AppError::validation(kBadTimestamp));
  const date::local_days day = *reference_day + date::days{static_cast<int>(day_count)};
  if (day < kFirstDay || day > kLastDay) return fail(AppError::validation(kBadTimestamp));
  const auto instant = send_instant(clock, day);
  if (!instant) return fail(AppError::validation(kSkippedSendTime));
  return *instant;
}

Result<std::int64_t> next_occasion_run_at(const OccasionScheduleInput& schedule, std::int64_t reference_ms) {
  LP_TRY(const ParsedClock clock, parse_clock(schedule));
  const auto reference_day = local_day_of(*clock.zone, reference_ms);
  if (!reference_day) return fail(AppError::validation(kBadReference));
  const auto starts_on = read_bound(schedule.starts_on);
  const auto ends_on = read_bound(schedule.ends_on);
  date::local_days day = *reference_day;
  for (int searched = 0; searched < kSearchDays; ++searched) {
    const bool in_bounds = (!starts_on || day >= *starts_on) && (!ends_on || day <= *ends_on);
    if (in_bounds) {
      if (const auto instant = send_instant(clock, day); instant && *instant > reference_ms) return *instant;
    }
    if (day == kLastDay) return fail(AppError::validation(kPastRange));
    day += date::days{1};
  }
  return fail(AppError::validation(std::string(kOccasionScheduleHasNoNextRun)));
}

}  // namespace lumapost::occasions
