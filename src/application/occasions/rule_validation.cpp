/*
 * Checks an occasion draft in two stages, each stopping at the first failure.
 * validate_occasion_draft looks only at the draft's own fields against fixed value sets and
 * numeric limits. check_occasion_references then queries the database for the account, the
 * templates, and a custom date field when the date key asks for one.
 */
#include "application/occasions/rule_validation.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "application/occasions/occasion_templates.h"
#include "application/occasions/schedule.h"
#include "application/occasions/vocabulary.h"
#include "infrastructure/database/row_reads.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost::occasions {
namespace {

// EXISTS always yields exactly one row holding 0 or 1, so a missing or archived account comes back
// as false rather than as an empty result.
constexpr char kAccountExists[] =
    "SELECT EXISTS(SELECT 1 FROM messaging_accounts WHERE id=?1 AND workspace_id='local' AND archived_at IS NULL)";
constexpr char kCustomDateFieldExists[] =
    "SELECT EXISTS(SELECT 1 FROM contact_custom_field_definitions WHERE id=?1 AND workspace_id='local' "
    "AND is_active=1 AND field_type='date')";

// These limits are in code points as counted by count_code_points, not in bytes, and they are
// applied to untrimmed text.
constexpr std::size_t kMaxNameCharacters = 120;
constexpr std::size_t kMaxDescriptionCharacters = 500;

bool is_valid_schedule(const OccasionScheduleInput& schedule) {
  // The bounds are inclusive: offset_days of -365 and 365 pass and 366 fails. catch_up_hours of 0
  // fails and 168 passes, and it is checked even when the policy is "skip".
  return is_one_of(kMissedRunPolicies, schedule.missed_run_policy) && is_one_of(kFeb29Policies, schedule.feb29_policy) &&
         schedule.offset_days >= -365 && schedule.offset_days <= 365 && schedule.catch_up_hours >= 1 &&
         schedule.catch_up_hours <= 168;
}

}  // namespace

Status validate_occasion_draft(const SaveOccasionInput& draft) {
  if (trim_text(draft.account_id).empty()) return fail(AppError::validation("occasion account is required"));
  if (trim_text(draft.name).empty()) return fail(AppError::validation("occasion name is required"));
  if (count_code_points(draft.name) > kMaxNameCharacters ||
      count_code_points(draft.description) > kMaxDescriptionCharacters) {
    return fail(AppError::validation("occasion name or description is too long"));
  }
  if (!is_one_of(kOccasionTypes, draft.occasion_type) || !is_one_of(kRuleStatuses, draft.status)) {
    return fail(AppError::validation("invalid occasion type or status"));
  }
  if (!is_valid_schedule(draft.schedule)) return fail(AppError::validation("invalid occasion schedule"));
  // Only the status of parse_occasion_clock matters here; any parsed value is discarded. It runs
  // after the range checks, so a bad offset is reported before a bad time zone.
  LP_TRY_STATUS(parse_occasion_clock(draft.schedule));
  for (const auto& state : draft.audience.consent_states) {
    if (!is_one_of(kAudienceConsentStates, state)) return fail(AppError::validation("invalid occasion consent filter"));
  }
  return {};
}

Status check_occasion_references(db::Connection& db, const SaveOccasionInput& draft) {
  LP_TRY(const bool account_found, db::exists_of(db, kAccountExists, {draft.account_id}));
  if (!account_found) return fail(AppError::validation("occasion account was not found"));
  LP_TRY_STATUS(resolve_occasion_templates(db, draft));
  // The prefix is stripped before the lookup, so a key "custom:abc" looks up the field id "abc".
  // Keys without the prefix get no database check here.
  if (draft.date_field_key.starts_with(kCustomDateFieldPrefix)) {
    LP_TRY(const bool field_found,
           db::exists_of(db, kCustomDateFieldExists,
                         {std::string_view(draft.date_field_key).substr(kCustomDateFieldPrefix.size())}));
    if (!field_found) return fail(AppError::validation("custom occasion date variable was not found"));
  }
  return {};
}

}  // namespace lumapost::occasions
