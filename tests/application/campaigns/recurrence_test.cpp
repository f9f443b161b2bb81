/*
 * Runs a table of checks on campaigns::next_recurrence_at, which takes a base time in epoch
 * milliseconds, an interval count, a unit name and an optional day of the month, and returns
 * either the next run time or a validation error. The at helper turns calendar fields into those
 * milliseconds, so each row reads as UTC dates. Each row names itself through its NamedCase base,
 * which CaseName turns into the test name. The single parameterised test checks either the value
 * or the exact error kind and message.
 */
#include "application/campaigns/recurrence.h"

#include <chrono>

#include <gtest/gtest.h>

#include "support/expected_matchers.h"
#include "support/named_case.h"

namespace lumapost::testing {
namespace {

using namespace std::chrono;

// Milliseconds of a UTC date and time.
constexpr std::int64_t at(int y, unsigned m, unsigned d, int hh = 0, int mm = 0, int ss = 0, int ms = 0) {
  // sys_days counts days from 1970-01-01, so earlier dates give negative values, as the
  // BeforeTheEpoch row needs; at(1970, 1, 1, 0, 0, 0, 1) is 1.
  return (sys_days{year(y) / month(m) / day(d)} + hours(hh) + minutes(mm) + seconds(ss) + milliseconds(ms))
      .time_since_epoch()
      .count();
}

// The leading string of each row initialises the NamedCase base, and the remaining fields follow
// in the order declared here.
struct RecurrenceCase : NamedCase<RecurrenceCase> {
  std::int64_t base;
  std::int64_t interval;
  const char* unit;
  std::optional<std::int64_t> month_day;
  // Error rows pass 0 here because the value is never compared.
  std::int64_t expected;          // when `error` is null
  const char* error = nullptr;
};

class NextRecurrenceAt : public ::testing::TestWithParam<RecurrenceCase> {};

TEST_P(NextRecurrenceAt, GivesTheNextRunInUtc) {
  const auto& c = GetParam();
  auto next = campaigns::next_recurrence_at(c.base, c.interval, c.unit, c.month_day);
  if (c.error) {
    // The kind must be kValidation and the message must match exactly.
    EXPECT_THAT(next, IsError(ErrorKind::kValidation, c.error));
  } else {
    EXPECT_THAT(next, IsOkAndHolds(c.expected));
  }
}

// Returned when the interval, counted in months, exceeds 32 bits: 4,294,967,296 months is refused,
// and so is 357,913,942 years, because ×12 gives 4,294,967,304.
constexpr const char* kTooLarge = "campaign recurrence is too large";
// Covers an interval that fits but lands past the calendar (4,294,967,295 months, or one month
// after December 9999), and also an unknown unit name; "Month" is one, so unit names are
// case-sensitive.
constexpr const char* kUnschedulable = "campaign recurrence could not be scheduled";

// With month_day 31 the day is applied again at each step, so Jan 31 → Feb 28 → Mar 31. Without it
// the clamped 28 carries on (Feb 28 → Mar 28). Days are a fixed 86,400,000 ms, so 2 days add
// 172,800,000.
INSTANTIATE_TEST_SUITE_P(
    Table, NextRecurrenceAt,
    ::testing::Values(
        RecurrenceCase{"MonthDay31IntoCommonFebruary", at(2027, 1, 31, 10, 15, 30, 250), 1, "month", 31,
                       at(2027, 2, 28, 10, 15, 30, 250)},
        RecurrenceCase{"MonthDay31IntoLeapFebruary", at(2028, 1, 31, 10, 15, 30, 250), 1, "month", 31,
                       at(2028, 2, 29, 10, 15, 30, 250)},
        RecurrenceCase{"MonthDay31BackToThe31st", at(2027, 2, 28, 10, 20), 1, "month", 31, at(2027, 3, 31, 10, 20)},
        RecurrenceCase{"NoMonthDayClampsToFebruary", at(2027, 1, 31, 8), 1, "month", std::nullopt, at(2027, 2, 28, 8)},
        RecurrenceCase{"NoMonthDayThenDrifts", at(2027, 2, 28, 8), 1, "month", std::nullopt, at(2027, 3, 28, 8)},
        RecurrenceCase{"MonthDayBelowBaseDay", at(2027, 1, 20, 8), 1, "month", 5, at(2027, 2, 5, 8)},
        RecurrenceCase{"MonthsAcrossYears", at(2027, 11, 30, 23, 59, 59, 999), 14, "month", std::nullopt,
                       at(2029, 1, 30, 23, 59, 59, 999)},
        RecurrenceCase{"YearFrom29February", at(2028, 2, 29, 9), 1, "year", 29, at(2029, 2, 28, 9)},
        RecurrenceCase{"FourYearsKeeps29February", at(2028, 2, 29, 9), 4, "year", std::nullopt, at(2032, 2, 29, 9)},
        RecurrenceCase{"DayIsFixedLength", at(2027, 3, 1, 1, 2, 3, 4), 2, "day", std::nullopt,
                       at(2027, 3, 1, 1, 2, 3, 4) + 172'800'000},
        RecurrenceCase{"MinuteHourWeek", at(2027, 3, 1), 90, "minute", std::nullopt, at(2027, 3, 1, 1, 30)},
        RecurrenceCase{"Hour", at(2027, 3, 1), 25, "hour", std::nullopt, at(2027, 3, 2, 1)},
        RecurrenceCase{"Week", at(2027, 3, 1), 2, "week", std::nullopt, at(2027, 3, 15)},
        RecurrenceCase{"BeforeTheEpoch", at(1960, 1, 31, 12), 1, "month", std::nullopt, at(1960, 2, 29, 12)},
        RecurrenceCase{"MonthsFitting32Bits", at(2027, 1, 1), 4'294'967'295, "month", std::nullopt, 0, kUnschedulable},
        RecurrenceCase{"MonthsBeyond32Bits", at(2027, 1, 1), 4'294'967'296, "month", std::nullopt, 0, kTooLarge},
        RecurrenceCase{"YearsBeyond32BitMonths", at(2027, 1, 1), 357'913'942, "year", std::nullopt, 0, kTooLarge},
        RecurrenceCase{"PastTheCalendar", at(9999, 12, 1), 1, "month", std::nullopt, 0, kUnschedulable},
        RecurrenceCase{"UnknownUnit", at(2027, 1, 1), 1, "Month", std::nullopt, 0, kUnschedulable},
        RecurrenceCase{"BaseOutsideCalendar", at(10000, 1, 1), 1, "day", std::nullopt, 0,
                       "invalid campaign recurrence time"}),
    CaseName());

}  // namespace
}  // namespace lumapost::testing
