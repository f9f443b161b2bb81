// The closed value sets of occasion rules, runs and skips. Values are compared exactly
// (case-sensitive); the table CHECKs of the occasion tables hold the same sets.
#pragma once

#include <array>
#include <string_view>

namespace lumapost::occasions {

// Rule status; archiving is the separate archived_at, and an archived rule is "paused".
inline constexpr std::array<std::string_view, 3> kRuleStatuses{"draft", "active", "paused"};
inline constexpr std::array<std::string_view, 3> kOccasionTypes{"birthday", "anniversary", "custom_date"};
// Date field keys: these two, or kCustomDateFieldPrefix followed by a custom field definition id.
inline constexpr std::array<std::string_view, 2> kStandardDateFieldKeys{"birthday", "created_at"};
inline constexpr std::string_view kCustomDateFieldPrefix = "custom:";
inline constexpr std::array<std::string_view, 2> kMissedRunPolicies{"catch_up", "skip"};
inline constexpr std::array<std::string_view, 2> kFeb29Policies{"feb_28", "mar_1"};
inline constexpr std::array<std::string_view, 3> kAudienceConsentStates{"unknown", "opted_in", "opted_out"};
inline constexpr std::array<std::string_view, 5> kRunStatuses{"preparing", "queued", "completed", "failed",
                                                              "skipped"};
inline constexpr std::string_view kMissedLocalScheduleCode = "MISSED_LOCAL_SCHEDULE";
inline constexpr std::string_view kOccasionPrepareFailedCode = "OCCASION_PREPARE_FAILED";
inline constexpr std::array<std::string_view, 3> kRunCampaignStatuses{"preparing", "queued", "failed"};
inline constexpr std::string_view kCampaignPrepareFailedCode = "CAMPAIGN_PREPARE_FAILED";
inline constexpr std::string_view kManualSkipReason = "manual";

}  // namespace lumapost::occasions
