// The windowed queries of the assessment, shared with the test that checks their plans.
// INDEXED BY pins each to its window index: without statistics the planner may start from the
// account's campaigns and visit every attempt ever recorded, where the window index visits only
// the rows since the window start.
#pragma once

#include <string_view>

namespace lumapost::sending_health_internal {

inline constexpr std::string_view kAttemptsSql =
    "SELECT count(*), coalesce(sum(ca.outcome = 'failed'), 0), coalesce(sum(ca.outcome = 'ambiguous'), 0) "
    "FROM campaign_attempts ca INDEXED BY idx_campaign_attempts_health_window "
    "JOIN campaign_recipients cr ON cr.id = ca.recipient_id JOIN campaigns c ON c.id = cr.campaign_id "
    "WHERE c.account_id = ?1 AND ca.attempted_at >= ?2";

inline constexpr std::string_view kRepliesSql =
    "SELECT count(*) FROM campaign_recipients cr INDEXED BY idx_campaign_recipients_reply_window "
    "JOIN campaigns c ON c.id = cr.campaign_id WHERE c.account_id = ?1 AND cr.replied_at >= ?2";

inline constexpr std::string_view kOptOutsSql =
    "SELECT count(*) FROM consent_records INDEXED BY idx_consent_records_health_window "
    "WHERE account_id = ?1 AND recorded_at >= ?2 AND state = 'opted_out'";

}  // namespace lumapost::sending_health_internal
