#include "commands/occasions/occasions_json.h"

#include "infrastructure/json/field_writer.h"

namespace lumapost::occasions {

LP_RECORD_WRITER(OccasionAudienceInput, out<&R::tag_ids>("tagIds"), out<&R::excluded_tag_ids>("excludedTagIds"),
                 out<&R::contact_ids>("contactIds"), out<&R::consent_states>("consentStates"))

LP_RECORD_WRITER(OccasionScheduleInput, out<&R::offset_days>("offsetDays"), out<&R::send_time>("sendTime"),
                 out<&R::time_zone>("timeZone"), out<&R::missed_run_policy>("missedRunPolicy"),
                 out<&R::catch_up_hours>("catchUpHours"), out<&R::feb29_policy>("feb29Policy"),
                 out<&R::starts_on>("startsOn"), out<&R::ends_on>("endsOn"))

LP_RECORD_WRITER(SaveOccasionInput, out<&R::id>("id"), out<&R::account_id>("accountId"), out<&R::name>("name"),
                 out<&R::description>("description"), out<&R::occasion_type>("occasionType"),
                 out<&R::date_field_key>("dateFieldKey"), out<&R::default_template_id>("defaultTemplateId"),
                 out<&R::match_preferred_language>("matchPreferredLanguage"), out<&R::audience>("audience"),
                 out<&R::schedule>("schedule"), out<&R::status>("status"))

LP_RECORD_WRITER(OccasionRule, out<&R::id>("id"), out<&R::account_id>("accountId"),
                 out<&R::account_name>("accountName"), out<&R::name>("name"), out<&R::description>("description"),
                 out<&R::occasion_type>("occasionType"), out<&R::date_field_key>("dateFieldKey"),
                 out<&R::default_template_id>("defaultTemplateId"), out<&R::template_name>("templateName"),
                 out<&R::template_language>("templateLanguage"),
                 out<&R::match_preferred_language>("matchPreferredLanguage"), out<&R::audience>("audience"),
                 out<&R::schedule>("schedule"), out<&R::status>("status"), out<&R::next_run_at>("nextRunAt"),
                 out<&R::last_run_at>("lastRunAt"), out<&R::created_at>("createdAt"), out<&R::updated_at>("updatedAt"),
                 out<&R::archived_at>("archivedAt"))

LP_RECORD_WRITER(OccasionSummary, out<&R::active>("active"), out<&R::upcoming_30_days>("upcoming30Days"),
                 out<&R::attention>("attention"))

void write_json(json::JsonWriter& w, const OccasionRulePage& page) {
  w.begin_object();
  write_page_members(w, page);
  w.key("summary");
  write_json(w, page.summary);
  w.end_object();
}

LP_RECORD_WRITER(UpcomingOccasion, out<&R::rule_id>("ruleId"), out<&R::rule_name>("ruleName"),
                 out<&R::contact_id>("contactId"), out<&R::contact_name>("contactName"), out<&R::phone>("phone"),
                 out<&R::event_date>("eventDate"), out<&R::send_at>("sendAt"), out<&R::template_name>("templateName"),
                 out<&R::template_language>("templateLanguage"), out<&R::occurrence_key>("occurrenceKey"),
                 out<&R::status>("status"), out<&R::exclusion_reason>("exclusionReason"))

LP_RECORD_WRITER(OccasionPreview, out<&R::eligible>("eligible"), out<&R::excluded>("excluded"),
                 out<&R::missing_date>("missingDate"), out<&R::missing_phone>("missingPhone"),
                 out<&R::occurrences>("occurrences"), out<&R::can_activate>("canActivate"),
                 out<&R::block_reasons>("blockReasons"))

LP_RECORD_WRITER(OccasionRun, out<&R::id>("id"), out<&R::rule_id>("ruleId"), out<&R::rule_name>("ruleName"),
                 out<&R::local_run_date>("localRunDate"), out<&R::scheduled_at>("scheduledAt"),
                 out<&R::status>("status"), out<&R::due_count>("dueCount"), out<&R::queued_count>("queuedCount"),
                 out<&R::skipped_count>("skippedCount"), out<&R::accepted>("accepted"), out<&R::failed>("failed"),
                 out<&R::error_code>("errorCode"), out<&R::completed_at>("completedAt"))

}  // namespace lumapost::occasions
