#include "commands/campaigns/campaign_summary_json.h"

namespace lumapost::campaigns {

void write_json(json::JsonWriter& w, const SummaryRecurrence& r) {
  w.begin_object()
      .key("enabled").value(r.enabled)
      .key("interval").value(r.interval)
      .key("unit").value(r.unit)
      .key("monthDay").value(r.month_day)
      .end_object();
}

void write_json(json::JsonWriter& w, const CampaignSummary& s) {
  w.begin_object()
      .key("id").value(s.id)
      .key("accountId").value(s.account_id)
      .key("accountName").value(s.account_name)
      .key("lastErrorCode").value(s.last_error_code)
      .key("name").value(s.name)
      .key("status").value(s.status)
      .key("messageBody").value(s.message_body)
      .key("sourceType").value(s.source_type)
      .key("scheduledAt").value(s.scheduled_at)
      .key("totalRecipients").value(s.total_recipients)
      .key("accepted").value(s.accepted)
      .key("failed").value(s.failed)
      .key("excluded").value(s.excluded)
      .key("variantMode").value(s.variant_mode)
      .key("variantCount").value(s.variant_count)
      .key("jobId").value(s.job_id)
      .key("createdAt").value(s.created_at)
      .key("updatedAt").value(s.updated_at)
      .key("recurrence");
  write_json(w, s.recurrence);
  w.key("nextRestartAt").value(s.next_restart_at).key("currentRunNumber").value(s.current_run_number).end_object();
}

}  // namespace lumapost::campaigns
