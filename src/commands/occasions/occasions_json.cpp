/*
 * Defines, in the occasions namespace, one field table per input record that serves both for
 * decoding a call's arguments and for writing that record back, plus writer-only tables for the
 * results. A rule's draft is read through SaveOccasionInput, whose audience and schedule members
 * are themselves tabled records, so each nested object is decoded by its own table. get_occasion
 * answers with that same editable form, which is why the input tables also write. The result
 * writers cover a stored rule, the listing page with its summary counts, upcoming sends, a preview
 * and the run history.
 */
#include "commands/occasions/occasions_json.h"

#include "infrastructure/json/field_writer.h"

namespace lumapost::occasions {

// kDefaulted lets a call leave the member out, and the record then keeps its default value; in
// SaveOccasionInput only audience and schedule carry it. Field order matters beyond the key order
// of the written object, because the array form of each of these three records is read by position
// in declared order. Reordering, inserting or removing a field here therefore changes which member
// an array argument's element lands in, and callers that send arrays would silently fill the wrong
// members.
LP_DEFINE_SHORT_RECORD_TABLE_AND_WRITER(OccasionAudienceInput, 0, field<&R::tag_ids>("tagIds", kDefaulted),
                                        field<&R::excluded_tag_ids>("excludedTagIds", kDefaulted),
                                        field<&R::contact_ids>("contactIds", kDefaulted),
                                        field<&R::consent_states>("consentStates", kDefaulted))

LP_DEFINE_SHORT_RECORD_TABLE_AND_WRITER(OccasionScheduleInput, 0, field<&R::offset_days>("offsetDays", kDefaulted),
                                        field<&R::send_time>("sendTime", kDefaulted),
                                        field<&R::time_zone>("timeZone", kDefaulted),
                                        field<&R::missed_run_policy>("missedRunPolicy", kDefaulted),
                                        field<&R::catch_up_hours>("catchUpHours", kDefaulted),
                                        field<&R::feb29_policy>("feb29Policy", kDefaulted),
                                        field<&R::starts_on>("startsOn"), field<&R::ends_on>("endsOn"))

LP_DEFINE_RECORD_TABLE_AND_WRITER(SaveOccasionInput, field<&R::id>("id"), field<&R::account_id>("accountId"),
                                  field<&R::name>("name"), field<&R::description>("description"),
                                  field<&R::occasion_type>("occasionType"),
                                  field<&R::date_field_key>("dateFieldKey"),
                                  field<&R::default_template_id>("defaultTemplateId"),
                                  field<&R::match_preferred_language>("matchPreferredLanguage"),
                                  field<&R::audience>("audience", kDefaulted),
                                  field<&R::schedule>("schedule", kDefaulted), field<&R::status>("status"))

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

LP_RECORD_WRITER(OccasionRulePage, LP_PAGE_ROWS, out<&R::summary>("summary"))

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
