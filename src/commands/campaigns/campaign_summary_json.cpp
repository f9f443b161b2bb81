/*
 * Defines the JSON writers used for campaign summary replies, such as list_campaigns and the save,
 * finalize and control commands.
 */
#include "commands/campaigns/campaign_summary_json.h"

#include "infrastructure/json/field_writer.h"

namespace lumapost::campaigns {

// All four recurrence keys are written whether or not `enabled` is set, so a reader should look at
// `enabled` before acting on interval, unit or monthDay.
LP_RECORD_WRITER(SummaryRecurrence, out<&R::enabled>("enabled"), out<&R::interval>("interval"), out<&R::unit>("unit"),
                 out<&R::month_day>("monthDay"))

LP_RECORD_WRITER(CampaignSummary, out<&R::id>("id"), out<&R::account_id>("accountId"),
                 out<&R::account_name>("accountName"), out<&R::last_error_code>("lastErrorCode"), out<&R::name>("name"),
                 out<&R::status>("status"), out<&R::message_body>("messageBody"), out<&R::source_type>("sourceType"),
                 out<&R::scheduled_at>("scheduledAt"), out<&R::total_recipients>("totalRecipients"),
                 out<&R::accepted>("accepted"), out<&R::failed>("failed"), out<&R::excluded>("excluded"),
                 out<&R::variant_mode>("variantMode"), out<&R::variant_count>("variantCount"), out<&R::job_id>("jobId"),
                 out<&R::created_at>("createdAt"), out<&R::updated_at>("updatedAt"), out<&R::recurrence>("recurrence"),
                 out<&R::next_restart_at>("nextRestartAt"), out<&R::current_run_number>("currentRunNumber"))

}  // namespace lumapost::campaigns
