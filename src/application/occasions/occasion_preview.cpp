#include "application/occasions/occasion_preview.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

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

// An active rule of the upcoming list with the days of its walk.
struct PlannedRule {
  std::string id;
  SaveOccasionInput rule;
  std::vector<OccasionDayRequest> days;
};

Result<PlannedRule> plan_rule(db::Connection& db, const std::string& id, std::int64_t now, std::int64_t days) {
  PlannedRule planned{id, {}, {}};
  LP_TRY(planned.rule, load_occasion_rule(db, id));
  for (std::int64_t i = 0; i < days; ++i) {
    LP_TRY(const std::optional<OccasionDayRequest> day, walk_day(planned.rule, now, i));
    if (day.has_value()) planned.days.push_back(*day);
  }
  return planned;
}

// What one date key's candidate read must cover for all the rules on it.
struct PoolNeed {
  std::vector<std::string> month_days;
  bool with_tags = false;
};

// The listed rules walked, up to and including the first that fails, and what each date key's
// read must cover.
struct UpcomingPlan {
  std::vector<Result<PlannedRule>> rules;
  std::map<std::string, PoolNeed> needs;
};

// Every rule is walked before any candidate is read, so that the rules on one date key share one
// pass over the contacts for all their days. A rule's error is kept, to end the operation only
// after the rules before it have been read, as when each rule read its own.
UpcomingPlan plan_upcoming(db::Connection& db, const std::vector<OccasionRule>& rules, std::int64_t now,
                           std::int64_t days) {
  UpcomingPlan plan;
  for (const auto& stored : rules) {
    plan.rules.push_back(plan_rule(db, stored.id, now, days));
    if (!plan.rules.back().has_value()) break;
    const PlannedRule& planned = *plan.rules.back();
    if (planned.days.empty()) continue;
    PoolNeed& need = plan.needs[planned.rule.date_field_key];
    for (std::string& month_day : occasion_month_days(planned.rule, planned.days)) {
      if (std::ranges::find(need.month_days, month_day) == need.month_days.end()) {
        need.month_days.push_back(std::move(month_day));
      }
    }
    need.with_tags = need.with_tags || occasion_rule_needs_tags(planned.rule);
  }
  return plan;
}

// Each planned rule's days classified (none for a rule without days), reading each date key's
// pool into `pools` when its first rule comes.
Result<std::vector<ClassifiedOccasionDays>> classify_planned(db::Connection& db, const UpcomingPlan& plan,
                                                             std::map<std::string, OccasionCandidatePool>& pools) {
  std::vector<ClassifiedOccasionDays> classified(plan.rules.size());
  for (std::size_t r = 0; r < plan.rules.size(); ++r) {
    if (!plan.rules[r].has_value()) return fail(plan.rules[r].error());
    const PlannedRule& planned = *plan.rules[r];
    if (planned.days.empty()) continue;
    const std::string& key = planned.rule.date_field_key;
    auto pool = pools.find(key);
    if (pool == pools.end()) {
      const PoolNeed& need = plan.needs.at(key);
      LP_TRY(OccasionCandidatePool read, read_occasion_candidate_pool(db, key, need.month_days, need.with_tags));
      pool = pools.emplace(key, std::move(read)).first;
    }
    LP_TRY(classified[r], classify_occasion_days(db, pool->second, planned.rule, planned.days, planned.id));
  }
  return classified;
}

// One day of one rule in the list. Its records share one send time, so sorting these stably by
// it and listing each one's eligible candidates in turn gives the stable sort of the records.
struct UpcomingGroup {
  std::int64_t send_at = 0;
  std::size_t rule = 0;  // index into the planned rules
  const OccasionDayCandidates* day = nullptr;
  std::size_t eligible = 0;
};

// The eligible occurrences stably sorted by send time and paged; records are built for the page only.
UpcomingOccasionPage upcoming_page(const UpcomingPlan& plan, const std::vector<ClassifiedOccasionDays>& classified,
                                   const OccasionUpcomingQuery& query) {
  std::vector<UpcomingGroup> groups;
  std::size_t total = 0;
  for (std::size_t r = 0; r < classified.size(); ++r) {
    for (const OccasionDayCandidates& day : classified[r].days) {
      const auto eligible = static_cast<std::size_t>(
          std::ranges::count(day.candidates, nullptr, &ClassifiedCandidate::exclusion_reason));
      if (eligible > 0) groups.push_back({day.send_at, r, &day, eligible});
      total += eligible;
    }
  }
  std::ranges::stable_sort(groups, {}, &UpcomingGroup::send_at);

  UpcomingOccasionPage page;
  page.total = static_cast<std::int64_t>(total);
  page.page = query.page;
  page.page_size = query.page_size;
  const auto [first, last] = occasion_page_slice(total, query.page, query.page_size);
  std::size_t position = 0;
  for (const UpcomingGroup& group : groups) {
    if (position >= last) break;
    if (position + group.eligible <= first) {
      position += group.eligible;
      continue;
    }
    const PlannedRule& planned = *plan.rules[group.rule];
    for (const ClassifiedCandidate& entry : group.day->candidates) {
      if (entry.exclusion_reason != nullptr) continue;
      if (position >= first && position < last) {
        page.data.push_back(
            make_upcoming_occasion(planned.rule, classified[group.rule], *group.day, entry, planned.id));
      }
      ++position;
    }
  }
  return page;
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

  const UpcomingPlan plan = plan_upcoming(db, rules.data, clock.now_ms(), query.days);
  std::map<std::string, OccasionCandidatePool> pools;  // outlives `classified`, which points into it
  LP_TRY(const std::vector<ClassifiedOccasionDays> classified, classify_planned(db, plan, pools));
  return upcoming_page(plan, classified, query);
}

}  // namespace lumapost::occasions
