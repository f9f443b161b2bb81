#include "application/occasions/occasion_preview.h"

#include <algorithm>
#include <cstdio>

#include <date/date.h>

#include "application/occasions/occasion_rules.h"
#include "application/occasions/rule_listing.h"
#include "application/occasions/rule_validation.h"
#include "application/occasions/schedule.h"

namespace lumapost::occasions {
namespace {

constexpr char kSendTimeMissing[] = "send time does not exist in the selected time zone";
constexpr std::size_t kPreviewEnough = 200;

// The bound when `text` is a real "YYYY-MM-DD" date, else none.
std::optional<LocalDate> read_bound(const std::optional<std::string>& text) {
  if (!text.has_value() || text->size() != 10) return std::nullopt;
  int year = 0;
  unsigned month = 0;
  unsigned day = 0;
  int consumed = 0;
  if (std::sscanf(text->c_str(), "%4d-%2u-%2u%n", &year, &month, &day, &consumed) != 3 || consumed != 10) {
    return std::nullopt;
  }
  if (!date::year_month_day{date::year{year}, date::month{month}, date::day{day}}.ok()) return std::nullopt;
  return LocalDate{year, month, day};
}

// Day `index` of `rule`'s walk from `now`, or none when it is passed over.
Result<std::optional<OccasionDayRequest>> walk_day(const SaveOccasionInput& rule, std::int64_t now,
                                                   std::int64_t index) {
  auto send_at = occasion_send_at(rule.schedule, now, index);
  if (!send_at.has_value()) {
    if (send_at.error().kind() == ErrorKind::kValidation && send_at.error().detail() == kSendTimeMissing) {
      return std::optional<OccasionDayRequest>{};
    }
    return fail(send_at.error());
  }
  LP_TRY(const LocalDate run_date, local_date_in_zone(*send_at, rule.schedule.time_zone));
  const auto starts_on = read_bound(rule.schedule.starts_on);
  const auto ends_on = read_bound(rule.schedule.ends_on);
  if ((starts_on && run_date < *starts_on) || (ends_on && run_date > *ends_on)) {
    return std::optional<OccasionDayRequest>{};
  }
  return std::optional<OccasionDayRequest>{OccasionDayRequest{run_date, *send_at}};
}

}  // namespace

Result<OccasionPreview> preview_occasion_rule(db::Connection& db, const Clock& clock,
                                              const OccasionPreviewInput& input) {
  LP_TRY_STATUS(validate_occasion_draft(input.draft));
  LP_TRY_STATUS(check_occasion_references(db, input.draft));
  if (input.days < 1 || input.days > 366) {
    return fail(AppError::validation("preview range must be between 1 and 366 days"));
  }
  const std::int64_t now = clock.now_ms();
  OccasionPreview preview;
  for (std::int64_t i = 0; i < input.days && preview.occurrences.size() < kPreviewEnough; ++i) {
    LP_TRY(const std::optional<OccasionDayRequest> day, walk_day(input.draft, now, i));
    if (!day.has_value()) continue;
    LP_TRY(std::vector<UpcomingOccasion> found,
           find_occasion_candidates(db, input.draft, day->run_date, day->send_at, std::nullopt));
    std::ranges::move(found, std::back_inserter(preview.occurrences));
  }
  for (const auto& occurrence : preview.occurrences) {
    if (occurrence.status == "eligible") {
      ++preview.eligible;
    } else {
      ++preview.excluded;
    }
    if (occurrence.exclusion_reason == "missing_phone") ++preview.missing_phone;
  }
  preview.can_activate = preview.eligible >= 1;
  if (!preview.can_activate) preview.block_reasons = {"no_eligible_contacts"};
  return preview;
}

Result<UpcomingOccasionPage> query_upcoming_occasions(db::Connection& db, const Clock& clock,
                                                     const OccasionUpcomingQuery& query) {
  if (query.page < 1 || query.page_size < 1 || query.page_size > kMaxOccasionPageSize) {
    return fail(AppError::validation("invalid occasion page bounds"));
  }
  if (query.days != 7 && query.days != 30 && query.days != 90) {
    return fail(AppError::validation("upcoming range must be 7, 30, or 90 days"));
  }
  OccasionQuery active_rules;
  active_rules.account_id = query.account_id;
  active_rules.status = "active";
  LP_TRY(const OccasionRulePage rules, query_occasion_rules(db, clock, active_rules));

  const std::int64_t now = clock.now_ms();
  std::vector<UpcomingOccasion> kept;
  for (const auto& stored : rules.data) {
    LP_TRY(const SaveOccasionInput rule, load_occasion_rule(db, stored.id));
    // Every day of the rule in one candidate query: each day alone would scan the contacts again.
    std::vector<OccasionDayRequest> days;
    for (std::int64_t i = 0; i < query.days; ++i) {
      LP_TRY(const std::optional<OccasionDayRequest> day, walk_day(rule, now, i));
      if (day.has_value()) days.push_back(*day);
    }
    LP_TRY(const auto by_day, find_occasion_candidates_by_day(db, rule, days, stored.id));
    for (const auto& occurrences : by_day) {
      std::ranges::copy_if(occurrences, std::back_inserter(kept),
                           [](const UpcomingOccasion& o) { return o.status == "eligible"; });
    }
  }
  std::ranges::stable_sort(kept, {}, &UpcomingOccasion::send_at);

  UpcomingOccasionPage page;
  page.total = static_cast<std::int64_t>(kept.size());
  page.page = query.page;
  page.page_size = query.page_size;
  const auto [first, last] = occasion_page_slice(kept.size(), query.page, query.page_size);
  page.data.assign(kept.begin() + static_cast<std::ptrdiff_t>(first), kept.begin() + static_cast<std::ptrdiff_t>(last));
  return page;
}

}  // namespace lumapost::occasions
