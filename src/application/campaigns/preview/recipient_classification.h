// `classify_campaign_recipients`: every audience row judged once, in order, as included or
// excluded with exactly one reason, given a variant in weighted mode, and rendered.
//
// Reasons, the first that applies wins:
//   1 "invalid"            the normalized destination (trimmed, separators tab, LF, CR, space,
//                          "(", ")", "-" dropped) is under 8 bytes, lacks the leading '+', or has a
//                          non-digit after it
//   2 "duplicate"          an earlier valid row had the same normalized destination (the first
//                          valid row claims it whatever its own outcome; invalid rows claim none)
//   3 "suppressed"         the row's suppression flag
//   4 "opted_out"          consent opted out
//   5 "unknown_consent"    consent unknown and the policy is not exactly "warn"
//   6 "variant_unassigned" weighted, and the destination's bucket lies past the allocations
//   7 "missing_value"      a placeholder value is missing and the behaviour is exactly "block"
// Every row is rendered, excluded ones too: from its variant's body when it has one, else from
// the message. Rows excluded as "missing_value" keep their variant; rows excluded earlier, and
// every row in single mode, have none.
//
// Buckets: FNV-1a 64 over the bytes of the normalized destination, modulo 100; the first variant
// whose running allocation sum exceeds the bucket is assigned.
//
// Thread-safety: pure; no database and no lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application/campaigns/audience/audience_row.h"
#include "application/campaigns/drafts/draft_check.h"
#include "application/campaigns/drafts/draft_records.h"

namespace lumapost::campaigns {

// The classification's own reason: it blocks finalisation, so no snapshot stores it.
inline constexpr std::string_view kExclusionVariantUnassigned = "variant_unassigned";

struct ClassifiedRecipient {
  AudienceRow row;                     // unchanged; its destination as resolved
  std::string normalized_destination;  // kept for invalid rows too
  std::string rendered_body;
  std::optional<std::string> variant_id;
  std::optional<std::string> variant_name;
  std::optional<std::string_view> exclusion_reason;  // one of the constants of campaign_status.h or above

  bool operator==(const ClassifiedRecipient&) const = default;
};

// The bucket (0 to 99) of a normalized destination.
[[nodiscard]] std::uint32_t destination_bucket(std::string_view normalized_destination);

// `draft` has passed `validate_campaign_draft`; `plan` is its variant plan. One output per row.
[[nodiscard]] std::vector<ClassifiedRecipient> classify_campaign_recipients(std::vector<AudienceRow> rows,
                                                                            const CampaignDraftInput& draft,
                                                                            const CampaignVariantPlan& plan);

}  // namespace lumapost::campaigns
