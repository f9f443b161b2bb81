// What rules will send over the coming days, computed on demand: the preview of a draft before it
// is activated, and the upcoming sends of the active rules. Nothing is stored.
//
// Both walk the days from today in the rule's zone: day i sends at the rule's time on the local
// date i days after today's (today's counts even when its time has passed); a day outside
// startsOn..endsOn (a bound that is not a "YYYY-MM-DD" date sets none) and a day whose send time
// does not exist (clocks set forward over it, as next_occasion_run_at passes it over) are
// passed over. Any other error ends the operation.
//
// Thread-safety: uses the caller's connection under the caller's database lock; reads only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application/occasions/candidates.h"
#include "application/occasions/records.h"
#include "application/page.h"
#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::occasions {

// OccasionPreviewInput: draft (SaveOccasionInput), days (1 to 366).
struct OccasionPreviewInput {
  SaveOccasionInput draft;
  std::int64_t days = 0;
};

// OccasionPreview: eligible, excluded, missingDate (always 0), missingPhone, occurrences,
// canActivate (eligible >= 1), blockReasons (["no_eligible_contacts"] when nothing is eligible).
struct OccasionPreview {
  std::int64_t eligible = 0;
  std::int64_t excluded = 0;
  std::int64_t missing_date = 0;
  std::int64_t missing_phone = 0;
  std::vector<UpcomingOccasion> occurrences;
  bool can_activate = false;
  std::vector<std::string> block_reasons;
};

// OccasionUpcomingQuery: accountId (text or null, optional), days (7, 30 or 90), page (from 1),
// pageSize (1 to 50).
struct OccasionUpcomingQuery {
  std::optional<std::string> account_id;
  std::int64_t days = 0;
  std::int64_t page = 1;
  std::int64_t page_size = 50;
};

using UpcomingOccasionPage = Page<UpcomingOccasion>;

// validate_occasion_draft, check_occasion_references, then VALIDATION_ERROR "preview range must
// be between 1 and 366 days". Walks without a rule id (no skips, empty ruleId) and stops after
// the first day that brings the collected occurrences to 200 or more, keeping all of that day's.
[[nodiscard]] Result<OccasionPreview> preview_occasion_rule(db::Connection& db, const Clock& clock,
                                                            const OccasionPreviewInput& input);

// VALIDATION_ERROR "invalid occasion page bounds", then "upcoming range must be 7, 30, or 90
// days". The eligible occurrences of the first 50 active, unarchived rules of the rule list
// (optionally of one account), with their skips, stably sorted by sendAt and then paged.
[[nodiscard]] Result<UpcomingOccasionPage> query_upcoming_occasions(db::Connection& db, const Clock& clock,
                                                                   const OccasionUpcomingQuery& query);

}  // namespace lumapost::occasions
