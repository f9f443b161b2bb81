/*
 * Fills in the fixed fields of a campaign audit row and hands it to the general audit recorder on
 * the transaction's own connection, so the row commits or rolls back together with the caller's
 * change.
 */
#include "application/campaigns/campaign_audit.h"

#include "application/audit/audit_log.h"

namespace lumapost::campaigns {

Status write_campaign_audit_event(db::Transaction& transaction, const Clock& clock, std::string_view event_type,
                                  std::string_view campaign_id, std::int64_t occurred_at) {
  return record_audit_event(transaction.connection(), clock,
                            AuditEvent{.event_type = event_type,
                                       .entity_type = "campaign",
                                       .entity_id = campaign_id,
                                       .occurred_at = occurred_at,
                                       .actor_type = "local_user",
                                       .actor_id = std::nullopt,
                                       .summary_json = "{}"});
}

}  // namespace lumapost::campaigns
