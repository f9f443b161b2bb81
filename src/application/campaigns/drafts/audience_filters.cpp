/*
 * Tests one contact row against a filter set. A single template, `matches`, does the work for both
 * public overloads, over a plain string map or an audience row's variables; each kind is read
 * through an overloaded `variable` lookup that answers null for a missing key. The stored consent
 * is first reduced to one of three names. Then consent, lead source, tags and the three equality
 * conditions are checked in that order, and the first condition that fails answers false.
 */
#include "application/campaigns/drafts/audience_filters.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace lumapost::campaigns {
namespace {

using Variables = std::map<std::string, std::string, std::less<>>;

bool listed(std::string_view text, const std::vector<std::string>& entries) {
  return std::ranges::any_of(entries, [text](const std::string& entry) { return entry == text; });
}

const std::string* variable(const Variables& variables, std::string_view key) {
  auto found = variables.find(key);
  return found == variables.end() ? nullptr : &found->second;
}

const std::string* variable(const AudienceVariables& variables, std::string_view key) { return variables.find(key); }

// Splits the joined ids on U+001F and tests every piece, the last one included, so "a\x1fb" with
// tag_ids {"b"} tests "a", drops two bytes, then tests "b" and answers true. An empty text is
// tested as the one piece "".
bool any_tag_listed(std::string_view joined, const std::vector<std::string>& tag_ids) {
  for (;;) {
    const std::size_t cut = joined.find(kTagIdSeparator);
    if (listed(joined.substr(0, cut), tag_ids)) return true;
    if (cut == std::string_view::npos) return false;
    joined.remove_prefix(cut + 1);
  }
}

// An absent wanted value passes any row. A present one needs the key to exist and to match byte
// for byte, so a wanted "" passes only a row whose key holds an empty text.
template <typename Vars>
bool equals_if_present(const Vars& variables, std::string_view key, const std::optional<std::string>& wanted) {
  if (!wanted) return true;
  const std::string* value = variable(variables, key);
  return value != nullptr && *value == *wanted;
}

std::string_view consent_name(std::string_view stored) {
  if (stored == "opted_in" || stored == "opted_out") return stored;
  return "unknown";
}

template <typename Vars>
bool matches(std::string_view stored_consent, const Vars& variables, const CampaignFilters& filters) {
  const std::string_view consent = consent_name(stored_consent);
  // A non-empty `consent_states` list decides alone; the single `consent_state` is consulted only
  // when the list is empty.
  if (!filters.consent_states.empty()) {
    if (!listed(consent, filters.consent_states)) return false;
  } else if (filters.consent_state && *filters.consent_state != consent) {
    return false;
  }
  if (!filters.lead_source_ids.empty()) {
    const std::string* source = variable(variables, kSourceIdVariable);
    if (source == nullptr || !listed(*source, filters.lead_source_ids)) return false;
  }
  if (!filters.tag_ids.empty()) {
    const std::string* tags = variable(variables, kTagIdsVariable);
    if (tags == nullptr || !any_tag_listed(*tags, filters.tag_ids)) return false;
  }
  return equals_if_present(variables, kLanguageVariable, filters.preferred_language) &&
         equals_if_present(variables, kCountryVariable, filters.country_calling_code) &&
         equals_if_present(variables, kCustomerTypeVariable, filters.customer_type);
}

}  // namespace

bool match_audience_filters(std::string_view stored_consent, const Variables& variables,
                            const CampaignFilters& filters) {
  return matches(stored_consent, variables, filters);
}

bool match_audience_filters(std::string_view stored_consent, const AudienceVariables& variables,
                            const CampaignFilters& filters) {
  return matches(stored_consent, variables, filters);
}

}  // namespace lumapost::campaigns
