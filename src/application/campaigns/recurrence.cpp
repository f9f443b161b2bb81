/*
 * Computes the next run time of a recurring campaign from a base instant in UTC milliseconds.
 * Fixed units go through add_fixed, which bounds the interval before multiplying. Month and year
 * units go through add_months, which does calendar arithmetic with std::chrono and clamps the day
 * to the target month. Each successful result is checked against the year 1 to 9999 bounds by
 * in_calendar.
 */
#include "application/campaigns/recurrence.h"

#include <chrono>
#include <limits>

namespace lumapost::campaigns {
namespace {

using namespace std::chrono;

// The calendar the recurrence works in: years 1 to 9999, as the rest of the system's dates.
constexpr std::int64_t kMinMs = -62'135'596'800'000;  // 0001-01-01T00:00:00Z
constexpr std::int64_t kMaxMs = 253'402'300'799'999;  // 9999-12-31T23:59:59.999Z

AppError invalid_time() { return AppError::validation("invalid campaign recurrence time"); }
AppError too_large() { return AppError::validation("campaign recurrence is too large"); }
AppError unschedulable() { return AppError::validation("campaign recurrence could not be scheduled"); }

Result<std::int64_t> in_calendar(std::int64_t ms) {
  if (ms < kMinMs || ms > kMaxMs) return fail(unschedulable());
  return ms;
}

Result<std::int64_t> add_fixed(std::int64_t base_ms, std::int64_t interval, std::int64_t step_ms) {
  // Capping the interval at the calendar's span divided by the step keeps interval * step_ms from
  // overflowing, and any larger interval would fall outside the calendar anyway. For minutes the
  // cap is 5,258,964,959.
  if (interval < 0 || interval > (kMaxMs - kMinMs) / step_ms) return fail(unschedulable());
  return in_calendar(base_ms + interval * step_ms);
}

Result<std::int64_t> add_months(std::int64_t base_ms, std::uint64_t months, std::optional<std::int64_t> month_day) {
  // Caps the month count at 32 bits, so the sum below cannot overflow and the year check that
  // follows can catch it.
  if (months > std::numeric_limits<std::uint32_t>::max()) return fail(too_large());
  const sys_time<milliseconds> base{milliseconds(base_ms)};
  const sys_days day = floor<days>(base);
  const milliseconds time_of_day = base - day;
  const year_month_day date{day};
  // Months counted from year 0 stay far inside 64 bits even for 2^32 - 1 months.
  const std::int64_t total = static_cast<int>(date.year()) * 12LL + (static_cast<unsigned>(date.month()) - 1) +
                             static_cast<std::int64_t>(months);
  // The value of total counts months from year 0 with January as 0; 2027-01 plus 1 month gives
  // 2027*12 + 0 + 1 = 24325, so the target year is 2027 and the month is 24325 % 12 + 1 = 2.
  const std::int64_t target_year = total / 12;
  // Only the upper bound needs a check: the base year is at least 1 and months are never negative.
  if (target_year > 9999) return fail(unschedulable());
  const year_month target{year(static_cast<int>(target_year)), month(static_cast<unsigned>(total % 12) + 1)};
  const unsigned last = static_cast<unsigned>(year_month_day_last(target.year(), month_day_last(target.month())).day());
  // The base's own day is clamped to the target month's last day, so Jan 31 plus one month in 2027
  // gives day 28. A given month_day replaces it and is clamped the same way.
  unsigned chosen = std::min(static_cast<unsigned>(date.day()), last);
  if (month_day) chosen = std::min(static_cast<unsigned>(*month_day), last);
  const sys_days next_day{year_month_day(target.year(), target.month(), std::chrono::day(chosen))};
  return in_calendar((next_day + time_of_day).time_since_epoch().count());
}

}  // namespace

Result<std::int64_t> next_recurrence_at(std::int64_t base_ms, std::int64_t interval, std::string_view unit,
                                        std::optional<std::int64_t> month_day) {
  // The base is checked before the unit, so an out-of-range base reports the time error even for
  // an unknown unit.
  if (base_ms < kMinMs || base_ms > kMaxMs) return fail(invalid_time());
  if (unit == "minute") return add_fixed(base_ms, interval, 60'000);
  if (unit == "hour") return add_fixed(base_ms, interval, 3'600'000);
  if (unit == "day") return add_fixed(base_ms, interval, 86'400'000);
  if (unit == "week") return add_fixed(base_ms, interval, 604'800'000);
  if (unit != "month" && unit != "year") return fail(unschedulable());
  if (interval < 0) return fail(unschedulable());
  const auto count = static_cast<std::uint64_t>(interval);
  if (unit == "year") {
    // Guarding count before multiplying by 12 keeps count * 12 within the 32-bit limit that
    // add_months enforces, so too_large is reported here for the same cases.
    if (count > std::numeric_limits<std::uint32_t>::max() / 12) return fail(too_large());
    return add_months(base_ms, count * 12, std::nullopt);
  }
  // Only the month unit checks month_day; the year path above never looks at it.
  if (month_day && (*month_day < 1 || *month_day > 31)) return fail(unschedulable());
  return add_months(base_ms, count, month_day);
}

}  // namespace lumapost::campaigns
