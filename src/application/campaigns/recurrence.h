// The next run time of a recurring campaign, in UTC (no time zone is involved).
//
// 'minute', 'hour', 'day' and 'week' add fixed lengths (a day is 86,400 s). 'month' adds calendar
// months keeping the time of day and milliseconds; a day the target month lacks becomes its last
// day, and a given `month_day` then sets the day to the smaller of it and the month's length, so
// month day 31 returns to the 31st after February. 'year' adds 12 × interval months by the same
// end-of-month rule and ignores `month_day`.
//
//   next_recurrence_at(<2027-01-31 10:15:30.250>, 1, "month", 31)  // 2027-02-28 10:15:30.250
//
// Errors, all VALIDATION_ERROR: "invalid campaign recurrence time" (a base outside the calendar),
// "campaign recurrence is too large" (the month count does not fit 32 bits unsigned),
// "campaign recurrence could not be scheduled" (another unit, or a result outside the calendar).
//
// Thread-safety: pure function.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "domain/app_error.h"

namespace lumapost::campaigns {

[[nodiscard]] Result<std::int64_t> next_recurrence_at(std::int64_t base_ms, std::int64_t interval, std::string_view unit,
                                                      std::optional<std::int64_t> month_day);

}  // namespace lumapost::campaigns
