// Who an occasion is for on one local run date: the contacts whose birthday, creation date or
// custom date falls on the occasion day, each classified "eligible" or "excluded" with a reason.
// Only reads.
//
// Thread-safety: uses the caller's connection under the caller's database lock.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "application/occasions/candidate_pool.h"
#include "application/occasions/records.h"
#include "application/occasions/schedule.h"
#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::occasions {

// UpcomingOccasion: ruleId ("" without a rule id), ruleName, contactId, contactName, phone ("" when
// none), eventDate (YYYY-MM-DD), sendAt (ms), templateName, templateLanguage, occurrenceKey,
// status ("eligible" or "excluded"), exclusionReason (null when eligible).
struct UpcomingOccasion {
  std::string rule_id;
  std::string rule_name;
  std::string contact_id;
  std::string contact_name;
  std::string phone;
  std::string event_date;
  std::int64_t send_at = 0;
  std::string template_name;
  std::string template_language;
  std::string occurrence_key;
  std::string status;
  std::optional<std::string> exclusion_reason;

  bool operator==(const UpcomingOccasion&) const = default;
};

// The day a run is for: the run date minus offsetDays, its MM-DD key, and the occurrence key
// ("<year>:<MM-DD>", e.g. "2025:05-10") that a skip names.
struct OccasionDay {
  LocalDate event_date;
  std::string month_day;
  std::string occurrence_key;
};
OccasionDay occasion_day(const LocalDate& run_date, std::int64_t offset_days);

// The extra month-day also matched on `event_date`: "02-29" when the event date's year has no
// 29 February and the date is 28 February ("feb_28") or 1 March ("mar_1"); otherwise "". A
// 29 February date therefore gets one greeting a year.
std::string feb29_alternative(const LocalDate& event_date, const std::string& feb29_policy);

// The candidates of `rule` for `run_date`, in the database's order, each classified by the
// first reason that applies: "missing_phone", "not_selected", "tag_not_matched", "excluded_tag",
// "consent_not_matched", "manually_skipped" (only with a rule id). Empty audience lists select
// everyone. Only unarchived, undeleted contacts of 'local' with the date count. Errors: the
// CONFLICT of resolve_occasion_templates; a date key that is none of "birthday", "created_at"
// or "custom:<id>" fails to prepare (DATABASE_ERROR); database failures by their kind.
[[nodiscard]] Result<std::vector<UpcomingOccasion>> find_occasion_candidates(
    db::Connection& db, const SaveOccasionInput& rule, const LocalDate& run_date, std::int64_t send_at,
    const std::optional<std::string>& rule_id);

// One day of a walk over several: its local run date and send instant.
struct OccasionDayRequest {
  LocalDate run_date;
  std::int64_t send_at = 0;
};

// find_occasion_candidates for each of `days` (answers in the same order), reading the contacts
// of every day in one query: each day's records are the ones find_occasion_candidates gives for
// it alone, in the same order. Same errors.
[[nodiscard]] Result<std::vector<std::vector<UpcomingOccasion>>> find_occasion_candidates_by_day(
    db::Connection& db, const SaveOccasionInput& rule, std::span<const OccasionDayRequest> days,
    const std::optional<std::string>& rule_id);

// The parts of find_occasion_candidates_by_day, for callers that share one candidate pool among
// several rules on the same date key and build records only for what they show:
//
//   auto keys = occasion_month_days(rule, days);
//   LP_TRY(auto pool, read_occasion_candidate_pool(db, rule.date_field_key, keys, occasion_rule_needs_tags(rule)));
//   LP_TRY(auto classified, classify_occasion_days(db, pool, rule, days, rule_id));
//   ... make_upcoming_occasion(rule, classified, classified.days[i], classified.days[i].candidates[j], rule_id)

// The month-days `rule`'s `days` match (each day's key and its 29 February alternative), each once.
std::vector<std::string> occasion_month_days(const SaveOccasionInput& rule, std::span<const OccasionDayRequest> days);

// Whether classifying `rule` looks at the candidates' tags (it has included or excluded tags).
bool occasion_rule_needs_tags(const SaveOccasionInput& rule);

// One candidate of one day with the first reason that excludes it (null when eligible).
struct ClassifiedCandidate {
  const OccasionCandidate* candidate = nullptr;
  const char* exclusion_reason = nullptr;
};

// One day of one rule: its candidates in the database's order.
struct OccasionDayCandidates {
  OccasionDay day;
  std::int64_t send_at = 0;
  std::vector<ClassifiedCandidate> candidates;
};

// A rule's days classified, with the name and language of its default template ("" without one).
struct ClassifiedOccasionDays {
  std::string template_name;
  std::string template_language;
  std::vector<OccasionDayCandidates> days;  // one per requested day, in the same order
};

// Classifies `rule`'s `days` over `pool`. REQUIRES: `pool` was read for `rule`'s date key and at
// least occasion_month_days(rule, days), with tags when occasion_rule_needs_tags(rule); it must
// outlive the answer. Resolves the rule's templates (their CONFLICT ends it) and reads the skips
// of each day when there is a rule id.
[[nodiscard]] Result<ClassifiedOccasionDays> classify_occasion_days(db::Connection& db,
                                                                    const OccasionCandidatePool& pool,
                                                                    const SaveOccasionInput& rule,
                                                                    std::span<const OccasionDayRequest> days,
                                                                    const std::optional<std::string>& rule_id);

// The record of one classified candidate of `day` (a day of `classified`).
UpcomingOccasion make_upcoming_occasion(const SaveOccasionInput& rule, const ClassifiedOccasionDays& classified,
                                        const OccasionDayCandidates& day, const ClassifiedCandidate& entry,
                                        const std::optional<std::string>& rule_id);

}  // namespace lumapost::occasions
