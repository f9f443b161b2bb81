// Occasion schedule arithmetic in the rule's own zone. ctest runs these suites a second and third
// time under TZ=Pacific/Kiritimati and TZ=America/Los_Angeles: the computer's zone must not matter.
#include "application/occasions/schedule.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <variant>

#include "support/expected_matchers.h"
#include "support/named_case.h"

namespace lumapost::occasions {
namespace {

using testing::CaseName;
using testing::IsError;
using testing::IsOkAndHolds;
using testing::NamedCase;

// "YYYY-MM-DD HH:MM:SS" read as UTC, in ms; timegm ignores TZ, so the expectations do too.
std::int64_t utc(const char* text) {
  // sscanf fills struct tm directly from the text, so the year and month are corrected afterwards
  // to tm's counting from 1900 and from 0; timegm gives whole seconds, scaled to ms. E.g.
  // "2025-03-14 01:00:00" is 09:00 that day in Kuala Lumpur.
  std::tm parts{};
  std::sscanf(text, "%d-%d-%d %d:%d:%d", &parts.tm_year, &parts.tm_mon, &parts.tm_mday, &parts.tm_hour, &parts.tm_min,
              &parts.tm_sec);
  parts.tm_year -= 1900;
  parts.tm_mon -= 1;
  return static_cast<std::int64_t>(::timegm(&parts)) * 1000;
}

// Sets only the zone, the send time and the optional bounds; every other field of
// OccasionScheduleInput keeps its default.
OccasionScheduleInput schedule_of(const char* zone, const char* send_time, std::optional<std::string> starts_on = {},
                                  std::optional<std::string> ends_on = {}) {
  OccasionScheduleInput schedule;
  schedule.time_zone = zone;
  schedule.send_time = send_time;
  schedule.starts_on = std::move(starts_on);
  schedule.ends_on = std::move(ends_on);
  return schedule;
}

// An expected instant as UTC text, or an expected VALIDATION_ERROR detail.
struct Instant {
  // UTC text in the form utc() reads, converted when compared.
  const char* utc_text;
};
struct Refused {
  // Compared against the error's detail text, with the kind always kValidation.
  const char* detail;
};
using Outcome = std::variant<Instant, Refused>;

// Dispatches on the variant: Instant expects an Ok holding that many ms, Refused expects a
// validation error with that detail.
void expect_outcome(const Result<std::int64_t>& result, const Outcome& expected) {
  if (const auto* instant = std::get_if<Instant>(&expected)) {
    EXPECT_THAT(result, IsOkAndHolds(utc(instant->utc_text))) << "expected " << instant->utc_text;
  } else {
    EXPECT_THAT(result, IsError(ErrorKind::kValidation, std::get<Refused>(expected).detail));
  }
}

// The detail given when the start and end bounds leave no send instant within the search.
constexpr char kNoNextRun[] = "occasion schedule has no next run";

// The NamedCase base carries the name CaseName() turns into the test name; `reference` is UTC
// text.
struct NextRunCase : NamedCase<NextRunCase> {
  OccasionScheduleInput schedule;
  const char* reference;
  Outcome expected;
};

class OccasionScheduleNextRun : public ::testing::TestWithParam<NextRunCase> {};

// The result is strictly after the reference: a reference exactly at the send time gives the next
// day's.
TEST_P(OccasionScheduleNextRun, FindsTheFirstSendInstantAfterTheReference) {
  const auto& c = GetParam();
  expect_outcome(next_occasion_run_at(c.schedule, utc(c.reference)), c.expected);
}

// The Kuala Lumpur 09:00 schedule most rows use, a fixed UTC+8 zone, with optional bounds.
const auto kKl = [](std::optional<std::string> starts_on = {}, std::optional<std::string> ends_on = {}) {
  return schedule_of("Asia/Kuala_Lumpur", "09:00", std::move(starts_on), std::move(ends_on));
};

// The search covers 370 local days counted from the reference's local date, day 0 to day 369:
// 2025-03-14 plus 369 days is 2026-03-18, reached, while 2026-03-19 is refused. Days where the
// send time does not exist are passed over, and on a fall-back day the earlier UTC instant is
// chosen.
INSTANTIATE_TEST_SUITE_P(
    Table, OccasionScheduleNextRun,
    ::testing::Values(
        // Kuala Lumpur is UTC+8 all year: 09:00 local is 01:00 UTC.
        NextRunCase{{"BeforeTodaysSendTimeGivesToday"}, kKl(), "2025-03-14 00:59:59", Instant{"2025-03-14 01:00:00"}},
        NextRunCase{{"ExactlyAtTheSendTimeGivesTomorrow"}, kKl(), "2025-03-14 01:00:00", Instant{"2025-03-15 01:00:00"}},
        NextRunCase{{"PreparedRunReferenceGivesTheNextDay"}, kKl(), "2025-03-14 01:01:00",
                    Instant{"2025-03-15 01:00:00"}},
        // 02:00 UTC on 14 March is still 13 March, 19:00, in Los Angeles: the search starts there.
        NextRunCase{{"LocalDateBehindTheUtcDate"}, schedule_of("America/Los_Angeles", "20:00"), "2025-03-14 02:00:00",
                    Instant{"2025-03-14 03:00:00"}},
        // 23:30 UTC on 13 March is already 14 March in Kuala Lumpur: the 370 days count from
        // the 14th, so a start 369 days after it is still reached.
        NextRunCase{{"LocalDateAheadOfTheUtcDate"}, kKl("2026-03-18"), "2025-03-13 23:30:00",
                    Instant{"2026-03-18 01:00:00"}},
        // Clocks go forward over the send time: that day has no run.
        NextRunCase{{"SpringForwardLondonPassesOverTheDay"}, schedule_of("Europe/London", "01:30"),
                    "2025-03-29 12:00:00", Instant{"2025-03-31 00:30:00"}},
        NextRunCase{{"SpringForwardNewYorkPassesOverTheDay"}, schedule_of("America/New_York", "02:30"),
                    "2025-03-08 12:00:00", Instant{"2025-03-10 06:30:00"}},
        // Clocks go back over the send time: the earlier of its two instants, and a run's
        // reference never lands on the second one.
        NextRunCase{{"FallBackLondonTakesTheEarlierInstant"}, schedule_of("Europe/London", "01:30"),
                    "2025-10-25 12:00:00", Instant{"2025-10-26 00:30:00"}},
        NextRunCase{{"FallBackLondonRunReferenceSkipsTheSecondOccurrence"}, schedule_of("Europe/London", "01:30"),
                    "2025-10-26 00:31:00", Instant{"2025-10-27 01:30:00"}},
        NextRunCase{{"FallBackNewYorkTakesTheEarlierInstant"}, schedule_of("America/New_York", "01:30"),
                    "2025-11-01 12:00:00", Instant{"2025-11-02 05:30:00"}},
        NextRunCase{{"FallBackNewYorkRunReferenceGivesTheNextDay"}, schedule_of("America/New_York", "01:30"),
                    "2025-11-02 05:31:00", Instant{"2025-11-03 06:30:00"}},
        // Offsets of half and quarter hours, no summer time.
        NextRunCase{{"KolkataHalfHourOffset"}, schedule_of("Asia/Kolkata", "09:00"), "2025-03-14 00:00:00",
                    Instant{"2025-03-14 03:30:00"}},
        NextRunCase{{"KathmanduQuarterHourOffset"}, schedule_of("Asia/Kathmandu", "09:00"), "2025-03-14 00:00:00",
                    Instant{"2025-03-14 03:15:00"}},
        NextRunCase{{"OneDigitSendTime"}, schedule_of("UTC", "9:05"), "2025-03-14 00:00:00",
                    Instant{"2025-03-14 09:05:00"}},
        // Bounds: the reference's local date is 2025-03-14 (08:00 in Kuala Lumpur).
        NextRunCase{{"StartsOnTenDaysAhead"}, kKl("2025-03-24"), "2025-03-14 00:00:00", Instant{"2025-03-24 01:00:00"}},
        NextRunCase{{"StartsOn369DaysAheadStillRuns"}, kKl("2026-03-18"), "2025-03-14 00:00:00",
                    Instant{"2026-03-18 01:00:00"}},
        NextRunCase{{"StartsOn370DaysAheadHasNoRun"}, kKl("2026-03-19"), "2025-03-14 00:00:00", Refused{kNoNextRun}},
        NextRunCase{{"EndsOnBeforeToday"}, kKl(std::nullopt, "2025-03-13"), "2025-03-14 00:00:00",
                    Refused{kNoNextRun}},
        NextRunCase{{"StartsOnAfterEndsOn"}, kKl("2025-04-02", "2025-04-01"), "2025-03-14 00:00:00",
                    Refused{kNoNextRun}},
        NextRunCase{{"EndsOnTodaySendTimeAhead"}, kKl(std::nullopt, "2025-03-14"), "2025-03-14 00:00:00",
                    Instant{"2025-03-14 01:00:00"}},
        NextRunCase{{"EndsOnTodaySendTimePassed"}, kKl(std::nullopt, "2025-03-14"), "2025-03-14 01:00:00",
                    Refused{kNoNextRun}},
        // A bound of the right shape that names no day, or of another shape, sets no bound.
        NextRunCase{{"StartsOnThirtiethOfFebruarySetsNoBound"}, kKl("2025-02-30"), "2025-03-14 00:00:00",
                    Instant{"2025-03-14 01:00:00"}},
        NextRunCase{{"EndsOnOfAnotherShapeSetsNoBound"}, kKl(std::nullopt, "2025-3-1"), "2025-03-14 00:00:00",
                    Instant{"2025-03-14 01:00:00"}},
        // The day-by-day walk follows the Gregorian calendar.
        NextRunCase{{"LeapYearTwentyEighthToTwentyNinth"}, kKl(), "2028-02-28 02:00:00",
                    Instant{"2028-02-29 01:00:00"}},
        NextRunCase{{"LeapYearTwentyNinthToFirstOfMarch"}, kKl(), "2028-02-29 02:00:00",
                    Instant{"2028-03-01 01:00:00"}},
        NextRunCase{{"CommonYearTwentyEighthToFirstOfMarch"}, kKl(), "2025-02-28 02:00:00",
                    Instant{"2025-03-01 01:00:00"}},
        NextRunCase{{"WalkCrossesTheYearEnd"}, kKl("2026-01-01"), "2025-12-20 02:00:00",
                    Instant{"2026-01-01 01:00:00"}},
        NextRunCase{{"SearchPastTheLastYearStops"}, schedule_of("UTC", "09:00"), "9999-12-31 10:00:00",
                    Refused{"occasion schedule exceeds supported range"}}),
    CaseName());

// A send time not in HH:MM, an unknown zone, and references at either int64 extreme are each
// refused before any search.
TEST(OccasionScheduleNextRunErrors, RefusesBadClocksAndReferences) {
  EXPECT_THAT(next_occasion_run_at(schedule_of("Asia/Kuala_Lumpur", "9am"), 0),
              IsError(ErrorKind::kValidation, "occasion send time must use HH:MM"));
  EXPECT_THAT(next_occasion_run_at(schedule_of("Mars/Olympus_Mons", "09:00"), 0),
              IsError(ErrorKind::kValidation, "occasion time zone must be a valid IANA zone"));
  EXPECT_THAT(next_occasion_run_at(schedule_of("UTC", "09:00"), std::numeric_limits<std::int64_t>::max()),
              IsError(ErrorKind::kValidation, "invalid occasion schedule timestamp"));
  EXPECT_THAT(next_occasion_run_at(schedule_of("UTC", "09:00"), std::numeric_limits<std::int64_t>::min()),
              IsError(ErrorKind::kValidation, "invalid occasion schedule timestamp"));
}

// `day_count` is the offset in local days from the reference's local date and may be negative.
struct SendAtCase : NamedCase<SendAtCase> {
  OccasionScheduleInput schedule;
  const char* reference;
  std::int64_t day_count;
  Outcome expected;
};

class OccasionScheduleSendAt : public ::testing::TestWithParam<SendAtCase> {};

// Unlike next_occasion_run_at, the instant need not follow the reference, start and end bounds are
// ignored, and a local time that does not exist on that day is refused rather than passed over.
TEST_P(OccasionScheduleSendAt, GivesTheSendInstantOfTheCountedLocalDay) {
  const auto& c = GetParam();
  expect_outcome(occasion_send_at(c.schedule, utc(c.reference), c.day_count), c.expected);
}

// The send time is checked before the zone: "24:00" with a lowercase zone reports the time.
// Stepping past 9999-12-31 or by the int64 maximum is refused as an invalid timestamp.
INSTANTIATE_TEST_SUITE_P(
    Table, OccasionScheduleSendAt,
    ::testing::Values(
        // Day 0 is the reference's local day, even once its send time has passed.
        SendAtCase{{"DayZeroAfterTheSendTime"}, kKl(), "2025-03-14 05:00:00", 0, Instant{"2025-03-14 01:00:00"}},
        SendAtCase{{"DayOne"}, kKl(), "2025-03-14 05:00:00", 1, Instant{"2025-03-15 01:00:00"}},
        SendAtCase{{"NegativeCount"}, kKl(), "2025-03-14 05:00:00", -1, Instant{"2025-03-13 01:00:00"}},
        SendAtCase{{"CountsFromTheLocalDate"}, kKl(), "2025-03-13 23:30:00", 0, Instant{"2025-03-14 01:00:00"}},
        SendAtCase{{"BoundsAreNotApplied"}, kKl("2026-01-01", "2026-01-31"), "2025-03-14 05:00:00", 0,
                   Instant{"2025-03-14 01:00:00"}},
        SendAtCase{{"CrossesALeapDay"}, kKl(), "2028-02-28 05:00:00", 2, Instant{"2028-03-01 01:00:00"}},
        SendAtCase{{"SpringForwardNewYork"}, schedule_of("America/New_York", "02:30"), "2025-03-08 12:00:00", 1,
                   Refused{"send time does not exist in the selected time zone"}},
        SendAtCase{{"SpringForwardLondon"}, schedule_of("Europe/London", "01:30"), "2025-03-29 12:00:00", 1,
                   Refused{"send time does not exist in the selected time zone"}},
        SendAtCase{{"FallBackLondonTakesTheEarlierInstant"}, schedule_of("Europe/London", "01:30"),
                   "2025-10-25 12:00:00", 1, Instant{"2025-10-26 00:30:00"}},
        SendAtCase{{"BadSendTimeWinsOverBadZone"}, schedule_of("asia/kuala_lumpur", "24:00"), "2025-03-14 05:00:00",
                   0, Refused{"occasion send time must use HH:MM"}},
        SendAtCase{{"CountPastTheLastYear"}, schedule_of("UTC", "09:00"), "9999-12-31 05:00:00", 1,
                   Refused{"invalid timestamp"}},
        SendAtCase{{"HugeCount"}, schedule_of("UTC", "09:00"), "2025-03-14 05:00:00",
                   std::numeric_limits<std::int64_t>::max(), Refused{"invalid timestamp"}}),
    CaseName());

// Even day 0 is refused when the reference itself is out of range.
TEST(OccasionScheduleSendAtErrors, RefusesAReferenceOutOfRange) {
  EXPECT_THAT(occasion_send_at(kKl(), std::numeric_limits<std::int64_t>::max(), 0),
              IsError(ErrorKind::kValidation, "invalid timestamp"));
}

// `expected` holds the hour and minute when parsing succeeds; when empty the call must fail with
// `detail`.
struct ClockCase : NamedCase<ClockCase> {
  const char* send_time;
  const char* zone;
  std::optional<std::pair<int, int>> expected;  // none: refused with `detail`
  const char* detail;
};

class OccasionScheduleClock : public ::testing::TestWithParam<ClockCase> {};

// On success the zone name comes back exactly as given, together with the parsed hour and minute;
// on failure format_app_error prints the error so a wrong refusal is readable.
TEST_P(OccasionScheduleClock, ReadsHourMinuteAndAnExactZoneName) {
  const auto& c = GetParam();
  const auto clock = parse_occasion_clock(schedule_of(c.zone, c.send_time));
  if (c.expected) {
    ASSERT_TRUE(clock.has_value()) << format_app_error(clock.error());
    EXPECT_EQ(clock->time_zone, c.zone);
    EXPECT_EQ(std::pair(clock->hour, clock->minute), *c.expected);
  } else {
    EXPECT_THAT(clock, IsError(ErrorKind::kValidation, c.detail));
  }
}

// Reported for every malformed or out-of-range send time, and before any zone problem.
constexpr char kBadTime[] = "occasion send time must use HH:MM";
// Reported for an unknown, empty or wrongly cased zone name.
constexpr char kBadZone[] = "occasion time zone must be a valid IANA zone";

// The accepted form is one or two hour digits of 0–23, a colon, one or two minute digits of 0–59,
// nothing else: no seconds, suffix or blanks. Zone names are matched with their exact case.
INSTANTIATE_TEST_SUITE_P(
    Table, OccasionScheduleClock,
    ::testing::Values(ClockCase{{"TwoDigits"}, "09:00", "Asia/Kuala_Lumpur", std::pair(9, 0), ""},
                      ClockCase{{"OneDigitHour"}, "9:05", "Asia/Kuala_Lumpur", std::pair(9, 5), ""},
                      ClockCase{{"OneDigitMinute"}, "23:5", "UTC", std::pair(23, 5), ""},
                      ClockCase{{"LastMinuteOfTheDay"}, "23:59", "UTC", std::pair(23, 59), ""},
                      ClockCase{{"Seconds"}, "09:00:00", "UTC", std::nullopt, kBadTime},
                      ClockCase{{"Suffix"}, "9am", "UTC", std::nullopt, kBadTime},
                      ClockCase{{"HourTwentyFour"}, "24:00", "UTC", std::nullopt, kBadTime},
                      ClockCase{{"MinuteSixty"}, "09:60", "UTC", std::nullopt, kBadTime},
                      ClockCase{{"Empty"}, "", "UTC", std::nullopt, kBadTime},
                      ClockCase{{"NoColon"}, "0900", "UTC", std::nullopt, kBadTime},
                      ClockCase{{"NoMinute"}, "09:", "UTC", std::nullopt, kBadTime},
                      ClockCase{{"ThreeDigitHour"}, "009:00", "UTC", std::nullopt, kBadTime},
                      ClockCase{{"LeadingBlank"}, " 09:00", "UTC", std::nullopt, kBadTime},
                      ClockCase{{"TrailingBlank"}, "09:00 ", "UTC", std::nullopt, kBadTime},
                      ClockCase{{"BadTimeAndBadZoneReportsTheTime"}, "9am", "Nowhere/City", std::nullopt, kBadTime},
                      ClockCase{{"ZoneOfTheWrongCase"}, "09:00", "asia/kuala_lumpur", std::nullopt, kBadZone},
                      ClockCase{{"UnknownZone"}, "09:00", "Nowhere/City", std::nullopt, kBadZone},
                      ClockCase{{"EmptyZone"}, "09:00", "", std::nullopt, kBadZone}),
    CaseName());

// The date comes from the zone argument alone, so these hold under any process TZ.
TEST(OccasionScheduleLocalDate, TakesTheDateOfTheZoneNotOfUtc) {
  EXPECT_THAT(local_date_in_zone(utc("2025-03-13 23:30:00"), "Asia/Kuala_Lumpur"),
              IsOkAndHolds(LocalDate{2025, 3, 14}));
  EXPECT_THAT(local_date_in_zone(utc("2025-03-14 02:00:00"), "America/Los_Angeles"),
              IsOkAndHolds(LocalDate{2025, 3, 13}));
  // A millisecond before the epoch belongs to the day before (whole seconds round down).
  EXPECT_THAT(local_date_in_zone(-1, "UTC"), IsOkAndHolds(LocalDate{1969, 12, 31}));
  // Kiritimati is UTC+14, so 23:30 UTC on the 13th is 13:30 on the 14th.
  EXPECT_THAT(local_date_in_zone(utc("2025-03-13 23:30:00"), "Pacific/Kiritimati"),
              IsOkAndHolds(LocalDate{2025, 3, 14}));
}

TEST(OccasionScheduleLocalDate, RefusesUnknownZonesAndInstantsOutOfRange) {
  // This call's detail is "invalid time zone", not the wording parse_occasion_clock gives for the
  // same name.
  EXPECT_THAT(local_date_in_zone(0, "asia/kuala_lumpur"), IsError(ErrorKind::kValidation, "invalid time zone"));
  EXPECT_THAT(local_date_in_zone(std::numeric_limits<std::int64_t>::max(), "UTC"),
              IsError(ErrorKind::kValidation, "invalid timestamp"));
  // The last representable UTC second, already the year 10000 in Kiritimati (UTC+14).
  EXPECT_THAT(local_date_in_zone(utc("9999-12-31 23:59:59"), "Pacific/Kiritimati"),
              IsError(ErrorKind::kValidation, "invalid timestamp"));
}

TEST(OccasionScheduleLocalDate, FormatsAsYearMonthDay) {
  // The year is padded to four digits and the month and day to two, so year 1 gives "0001".
  EXPECT_EQ(format_local_date(LocalDate{2025, 3, 14}), "2025-03-14");
  EXPECT_EQ(format_local_date(LocalDate{1, 1, 1}), "0001-01-01");
}

}  // namespace
}  // namespace lumapost::occasions
