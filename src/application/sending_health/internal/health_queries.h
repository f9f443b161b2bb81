// The windowed queries of the assessment, shared with the test that checks their plans.
// INDEXED BY pins each to its index: without statistics the planner may start from the wrong
// table and visit every row ever recorded. The attempts are counted from the account's
// campaigns and their recipients, seeking each recipient's attempts since the window start:
// starting from the window itself would visit every account's recent attempts once per account.
#pragma once

#include <string_view>

namespace lumapost::sending_health_internal {

inline constexpr std::string_view kAttemptsSql =
    "SELECT count(*), coalesce(sum(ca.outcome = 'failed'), 0), coalesce(sum(ca.outcome = 'ambiguous'), 0) "
    "FROM campaigns c INDEXED BY idx_campaigns_account_history "
    "JOIN campaign_recipients cr INDEXED BY idx_campaign_recipients_execution_v2 ON cr.campaign_id = c.id "
    "JOIN campaign_attempts ca INDEXED BY idx_campaign_attempts_recipient_window "
    "ON ca.recipient_id = cr.id AND ca.attempted_at >= ?2 "
    "WHERE c.account_id = ?1";

inline constexpr std::string_view kRepliesSql =
    "SELECT count(*) FROM campaign_recipients cr INDEXED BY idx_campaign_recipients_reply_window "
    "JOIN campaigns c ON c.id = cr.campaign_id WHERE c.account_id = ?1 AND cr.replied_at >= ?2";

inline constexpr std::string_view kOptOutsSql =
    "SELECT count(*) FROM consent_records INDEXED BY idx_consent_records_health_window "
    "WHERE account_id = ?1 AND recorded_at >= ?2 AND state = 'opted_out'";

}  // namespace lumapost::sending_health_internal
