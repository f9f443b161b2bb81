/*
 * Works out, for an occasion rule and a set of run dates, which contacts fall on each date's
 * occasion and whether each one is eligible or excluded. Each run date is shifted back by the
 * rule's offset to an event date and turned into a month-day key, with 02-29 added in non-leap
 * years under the Feb 29 policy. All keys are read into one candidate pool, and
 * classify_occasion_days tests each day's contacts against the rule's audience sets and that
 * occurrence's skips. Classified entries point into the pool, so find_occasion_candidates_by_day
 * turns them into records while the pool is alive.
 */
#include "application/occasions/candidates.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <unordered_set>

#include <date/date.h>

#include "application/occasions/occasion_templates.h"

namespace lumapost::occasions {
namespace {

constexpr char kSelectSkippedContacts[] = "SELECT contact_id FROM occasion_skips WHERE rule_id=?1 AND occurrence_key=?2";

using IdSet = std::unordered_set<std::string>;

// The audience lists become sets for lookups; skipped_contact_ids is replaced for each day because
// skips are stored per occurrence.
struct AudienceSets {
  IdSet tag_ids;
  IdSet excluded_tag_ids;
  IdSet contact_ids;
  IdSet consent_states;
  IdSet skipped_contact_ids;
};

IdSet to_set(const std::vector<std::string>& list) { return {list.begin(), list.end()}; }

Result<IdSet> read_ids(db::Statement& statement) {
  IdSet ids;
  for (;;) {
    LP_TRY(const bool row, statement.step());
    if (!row) return ids;
    ids.insert(statement.column_text(0));
  }
}

// The contacts skipped on one occurrence of a rule, into `sets`.
Status read_skipped_contacts(db::Connection& db, const std::string& rule_id, const std::string& occurrence_key,
                             AudienceSets& sets) {
  LP_TRY(auto skips, db.prepare_cached(kSelectSkippedContacts));
  skips->reset();
  skips->bind(1, rule_id).bind(2, occurrence_key);
  LP_TRY(sets.skipped_contact_ids, read_ids(*skips));
  return {};
}

// False when either set is empty, so an empty excluded-tag set excludes nobody.
bool shares_any(const IdSet& wanted, const IdSet& held) {
  for (const auto& id : held) {
    if (wanted.contains(id)) return true;
  }
  return false;
}

// The first reason in order that excludes the candidate, or null.
const char* exclusion_reason(const OccasionCandidate& c, const AudienceSets& sets) {
  // Order matters: a contact without a phone reports missing_phone even if also unselected. Empty
  // contact, tag and consent lists put no filter on that property.
  if (c.phone.empty()) return "missing_phone";
  if (!sets.contact_ids.empty() && !sets.contact_ids.contains(c.contact_id)) return "not_selected";
  if (!sets.tag_ids.empty() && !shares_any(sets.tag_ids, c.tag_ids)) return "tag_not_matched";
  if (shares_any(sets.excluded_tag_ids, c.tag_ids)) return "excluded_tag";
  if (!sets.consent_states.empty() && !sets.consent_states.contains(c.consent_state)) return "consent_not_matched";
  if (sets.skipped_contact_ids.contains(c.contact_id)) return "manually_skipped";
  return nullptr;
}

// The positions of `pool`'s candidates on `month_day` or on `alternative` ("" for none), in the
// database's order.
std::vector<std::size_t> day_positions(const OccasionCandidatePool& pool, const std::string& month_day,
                                       const std::string& alternative) {
  // A shared empty list, returned by reference when a key is empty or absent from the pool.
  static const std::vector<std::size_t> kNone;
  const auto on = [&](const std::string& key) -> const std::vector<std::size_t>& {
    if (key.empty()) return kNone;
    const auto found = pool.by_month_day.find(key);
    return found == pool.by_month_day.end() ? kNone : found->second;
  };
  const std::vector<std::size_t>& first = on(month_day);
  const std::vector<std::size_t>& second = on(alternative);
  std::vector<std::size_t> positions;
  positions.reserve(first.size() + second.size());
  // Both inputs are ascending pool positions, so the merge keeps the database's order across the
  // two keys.
  std::ranges::merge(first, second, std::back_inserter(positions));
  return positions;
}

}  // namespace

OccasionDay occasion_day(const LocalDate& run_date, std::int64_t offset_days) {
  // Example: run date 2024-03-05 with offset_days 3 gives event date 2024-03-02, month_day 03-02
  // and occurrence key 2024:03-02; a negative offset looks ahead instead.
  const date::sys_days run{date::year{run_date.year} / date::month{run_date.month} / date::day{run_date.day}};
  const date::year_month_day event{run - date::days{offset_days}};
  OccasionDay day;
  day.event_date = {static_cast<int>(event.year()), static_cast<unsigned>(event.month()),
                    static_cast<unsigned>(event.day())};
  char month_day[8];
  // Eight bytes hold MM-DD plus the terminator.
  std::snprintf(month_day, sizeof month_day, "%02u-%02u", day.event_date.month, day.event_date.day);
  day.month_day = month_day;
  day.occurrence_key = std::to_string(day.event_date.year) + ":" + day.month_day;
  return day;
}

std::string feb29_alternative(const LocalDate& event_date, const std::string& feb29_policy) {
  // Leap years have a real 02-29, so no alternative is needed.
  if (date::year{event_date.year}.is_leap()) return "";
  // Example: in 2023 under feb_28, the 02-28 event also takes contacts dated 02-29; under mar_1 it
  // is the 03-01 event that does.
  const bool feb_28 = event_date.month == 2 && event_date.day == 28 && feb29_policy == "feb_28";
  const bool mar_1 = event_date.month == 3 && event_date.day == 1 && feb29_policy == "mar_1";
  return feb_28 || mar_1 ? "02-29" : "";
}

std::vector<std::string> occasion_month_days(const SaveOccasionInput& rule, std::span<const OccasionDayRequest> days) {
  std::vector<std::string> keys;
  for (const OccasionDayRequest& request : days) {
    const OccasionDay day = occasion_day(request.run_date, rule.schedule.offset_days);
    // Duplicates are dropped with a linear find, keeping first-seen order, and an empty
    // alternative is skipped.
    for (const std::string& month_day : {day.month_day, feb29_alternative(day.event_date, rule.schedule.feb29_policy)}) {
      if (!month_day.empty() && std::ranges::find(keys, month_day) == keys.end()) keys.push_back(month_day);
    }
  }
  return keys;
}

bool occasion_rule_needs_tags(const SaveOccasionInput& rule) {
  // Without a tag filter every candidate's tag_ids stays empty, which is harmless because no
  // exclusion test then reads it.
  return !rule.audience.tag_ids.empty() || !rule.audience.excluded_tag_ids.empty();
}

Result<ClassifiedOccasionDays> classify_occasion_days(db::Connection& db, const OccasionCandidatePool& pool,
                                                      const SaveOccasionInput& rule,
                                                      std::span<const OccasionDayRequest> days,
                                                      const std::optional<std::string>& rule_id) {
  LP_TRY(const std::vector<OccasionTemplateVariant> variants, resolve_occasion_templates(db, rule));
  // The default template is the first variant unless one matches default_template_id; with no
  // variants the template name and language are not filled.
  const OccasionTemplateVariant* default_template = variants.empty() ? nullptr : &variants.front();
  for (const auto& variant : variants) {
    if (variant.id == rule.default_template_id) default_template = &variant;
  }
  ClassifiedOccasionDays classified;
  if (default_template != nullptr) {
    classified.template_name = default_template->name;
    classified.template_language = default_template->language_code;
  }

  AudienceSets sets{to_set(rule.audience.tag_ids), to_set(rule.audience.excluded_tag_ids),
                    to_set(rule.audience.contact_ids), to_set(rule.audience.consent_states), {}};
  classified.days.reserve(days.size());
  for (const OccasionDayRequest& request : days) {
    OccasionDayCandidates& found = classified.days.emplace_back();
    found.day = occasion_day(request.run_date, rule.schedule.offset_days);
    found.send_at = request.send_at;
    // Without a rule id no skips are read; with one, each day's read replaces the previous day's
    // skip set.
    if (rule_id.has_value()) LP_TRY_STATUS(read_skipped_contacts(db, *rule_id, found.day.occurrence_key, sets));
    const std::string alternative = feb29_alternative(found.day.event_date, rule.schedule.feb29_policy);
    const std::vector<std::size_t> positions = day_positions(pool, found.day.month_day, alternative);
    found.candidates.reserve(positions.size());
    for (const std::size_t position : positions) {
      // Stores a pointer into pool.candidates, which is why the pool must outlive the result and
      // stay unchanged.
      const OccasionCandidate& candidate = pool.candidates[position];
      found.candidates.push_back({&candidate, exclusion_reason(candidate, sets)});
    }
  }
  return classified;
}

UpcomingOccasion make_upcoming_occasion(const SaveOccasionInput& rule, const ClassifiedOccasionDays& classified,
                                        const OccasionDayCandidates& day, const ClassifiedCandidate& entry,
                                        const std::optional<std::string>& rule_id) {
  const OccasionCandidate& candidate = *entry.candidate;
  UpcomingOccasion record;
  record.rule_id = rule_id.value_or("");
  record.rule_name = rule.name;
  record.contact_id = candidate.contact_id;
  record.contact_name = candidate.display_name;
  record.phone = candidate.phone;
  record.event_date = format_local_date(day.day.event_date);
  record.send_at = day.send_at;
  record.template_name = classified.template_name;
  // With match_preferred_language the contact's own language is used, which may be empty.
  record.template_language = rule.match_preferred_language ? candidate.language : classified.template_language;
  record.occurrence_key = day.day.occurrence_key;
  if (entry.exclusion_reason != nullptr) record.exclusion_reason = entry.exclusion_reason;
  // Any exclusion reason makes the record excluded; a null reason means eligible.
  record.status = entry.exclusion_reason != nullptr ? "excluded" : "eligible";
  return record;
}

Result<std::vector<std::vector<UpcomingOccasion>>> find_occasion_candidates_by_day(
    db::Connection& db, const SaveOccasionInput& rule, std::span<const OccasionDayRequest> days,
    const std::optional<std::string>& rule_id) {
  std::vector<std::vector<UpcomingOccasion>> by_day(days.size());
  // An empty request reads nothing and returns an empty list of days.
  if (days.empty()) return by_day;
  const std::vector<std::string> keys = occasion_month_days(rule, days);
  // One pool serves every day, read with tags only when the audience filters on them.
  LP_TRY(const OccasionCandidatePool pool,
         read_occasion_candidate_pool(db, rule.date_field_key, keys, occasion_rule_needs_tags(rule)));
  LP_TRY(const ClassifiedOccasionDays classified, classify_occasion_days(db, pool, rule, days, rule_id));
  // classified.days holds one entry per request in the same order, so index i lines up with
  // days[i].
  for (std::size_t i = 0; i < days.size(); ++i) {
    const OccasionDayCandidates& day = classified.days[i];
    by_day[i].reserve(day.candidates.size());
    for (const ClassifiedCandidate& entry : day.candidates) {
      by_day[i].push_back(make_upcoming_occasion(rule, classified, day, entry, rule_id));
    }
  }
  return by_day;
}

Result<std::vector<UpcomingOccasion>> find_occasion_candidates(db::Connection& db, const SaveOccasionInput& rule,
                                                               const LocalDate& run_date, std::int64_t send_at,
                                                               const std::optional<std::string>& rule_id) {
  const OccasionDayRequest day{run_date, send_at};
  LP_TRY(std::vector<std::vector<UpcomingOccasion>> by_day,
         find_occasion_candidates_by_day(db, rule, std::span(&day, 1), rule_id));
  // A single request yields exactly one day list, so front() always exists.
  return std::move(by_day.front());
}

}  // namespace lumapost::occasions
