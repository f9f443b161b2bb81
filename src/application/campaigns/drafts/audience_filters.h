// `match_audience_filters`: whether one contact row of an audience passes a filter set.
//
// Kinds of condition combine with AND, the entries of one list with OR. Every comparison is of
// whole texts, byte for byte: nothing is trimmed, case-folded or normalised, and a key missing
// from the row's variables fails the condition that reads it. Rows of pasted or imported
// recipients are never tested.
//
// Thread-safety: a pure function; it reads the row in place and allocates nothing.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "application/campaigns/audience/audience_row.h"
#include "application/campaigns/drafts/draft_records.h"

namespace lumapost::campaigns {

// The hidden variables a contact row carries for the filters.
inline constexpr std::string_view kSourceIdVariable = "_source_id";
inline constexpr std::string_view kTagIdsVariable = "_tag_ids";  // ids joined by U+001F
inline constexpr std::string_view kCustomerTypeVariable = "_customer_type";
inline constexpr std::string_view kLanguageVariable = "_language";
inline constexpr std::string_view kCountryVariable = "_country";
inline constexpr char kTagIdSeparator = '\x1f';

// `stored_consent` is the contact's consent column: "opted_in" and "opted_out" name themselves,
// any other text counts as "unknown".
[[nodiscard]] bool match_audience_filters(std::string_view stored_consent,
                                          const std::map<std::string, std::string, std::less<>>& variables,
                                          const CampaignFilters& filters);
// The same test over an audience row's variables.
[[nodiscard]] bool match_audience_filters(std::string_view stored_consent, const AudienceVariables& variables,
                                          const CampaignFilters& filters);

}  // namespace lumapost::campaigns
