#include "commands/occasions/occasions_json.h"

namespace lumapost::occasions {

void write_json(json::JsonWriter& w, const OccasionAudienceInput& audience) {
  w.begin_object().key("tagIds");
  lumapost::write_json(w, audience.tag_ids);
  w.key("excludedTagIds");
  lumapost::write_json(w, audience.excluded_tag_ids);
  w.key("contactIds");
  lumapost::write_json(w, audience.contact_ids);
  w.key("consentStates");
  lumapost::write_json(w, audience.consent_states);
  w.end_object();
}

void write_json(json::JsonWriter& w, const OccasionScheduleInput& schedule) {
  w.begin_object()
      .key("offsetDays").value(schedule.offset_days)
      .key("sendTime").value(schedule.send_time)
      .key("timeZone").value(schedule.time_zone)
      .key("missedRunPolicy").value(schedule.missed_run_policy)
      .key("catchUpHours").value(schedule.catch_up_hours)
      .key("feb29Policy").value(schedule.feb29_policy)
      .key("startsOn").value(schedule.starts_on)
      .key("endsOn").value(schedule.ends_on)
      .end_object();
}

void write_json(json::JsonWriter& w, const SaveOccasionInput& input) {
  w.begin_object()
      .key("id").value(input.id)
      .key("accountId").value(input.account_id)
      .key("name").value(input.name)
      .key("description").value(input.description)
      .key("occasionType").value(input.occasion_type)
      .key("dateFieldKey").value(input.date_field_key)
      .key("defaultTemplateId").value(input.default_template_id)
      .key("matchPreferredLanguage").value(input.match_preferred_language)
      .key("audience");
  write_json(w, input.audience);
  w.key("schedule");
  write_json(w, input.schedule);
  w.key("status").value(input.status).end_object();
}

void write_json(json::JsonWriter& w, const OccasionRule& rule) {
  w.begin_object()
      .key("id").value(rule.id)
      .key("accountId").value(rule.account_id)
      .key("accountName").value(rule.account_name)
      .key("name").value(rule.name)
      .key("description").value(rule.description)
      .key("occasionType").value(rule.occasion_type)
      .key("dateFieldKey").value(rule.date_field_key)
      .key("defaultTemplateId").value(rule.default_template_id)
      .key("templateName").value(rule.template_name)
      .key("templateLanguage").value(rule.template_language)
      .key("matchPreferredLanguage").value(rule.match_preferred_language)
      .key("audience");
  write_json(w, rule.audience);
  w.key("schedule");
  write_json(w, rule.schedule);
  w.key("status").value(rule.status)
      .key("nextRunAt").value(rule.next_run_at)
      .key("lastRunAt").value(rule.last_run_at)
      .key("createdAt").value(rule.created_at)
      .key("updatedAt").value(rule.updated_at)
      .key("archivedAt").value(rule.archived_at)
      .end_object();
}

void write_json(json::JsonWriter& w, const OccasionSummary& summary) {
  w.begin_object()
      .key("active").value(summary.active)
      .key("upcoming30Days").value(summary.upcoming_30_days)
      .key("attention").value(summary.attention)
      .end_object();
}

void write_json(json::JsonWriter& w, const OccasionRulePage& page) {
  w.begin_object();
  write_page_members(w, page);
  w.key("summary");
  write_json(w, page.summary);
  w.end_object();
}

void write_json(json::JsonWriter& w, const UpcomingOccasion& occasion) {
  w.begin_object()
      .key("ruleId").value(occasion.rule_id)
      .key("ruleName").value(occasion.rule_name)
      .key("contactId").value(occasion.contact_id)
      .key("contactName").value(occasion.contact_name)
      .key("phone").value(occasion.phone)
      .key("eventDate").value(occasion.event_date)
      .key("sendAt").value(occasion.send_at)
      .key("templateName").value(occasion.template_name)
      .key("templateLanguage").value(occasion.template_language)
      .key("occurrenceKey").value(occasion.occurrence_key)
      .key("status").value(occasion.status)
      .key("exclusionReason").value(occasion.exclusion_reason)
      .end_object();
}

void write_json(json::JsonWriter& w, const OccasionPreview& preview) {
  w.begin_object()
      .key("eligible").value(preview.eligible)
      .key("excluded").value(preview.excluded)
      .key("missingDate").value(preview.missing_date)
      .key("missingPhone").value(preview.missing_phone)
      .key("occurrences");
  lumapost::write_json(w, preview.occurrences);
  w.key("canActivate").value(preview.can_activate).key("blockReasons");
  lumapost::write_json(w, preview.block_reasons);
  w.end_object();
}

void write_json(json::JsonWriter& w, const OccasionRun& run) {
  w.begin_object()
      .key("id").value(run.id)
      .key("ruleId").value(run.rule_id)
      .key("ruleName").value(run.rule_name)
      .key("localRunDate").value(run.local_run_date)
      .key("scheduledAt").value(run.scheduled_at)
      .key("status").value(run.status)
      .key("dueCount").value(run.due_count)
      .key("queuedCount").value(run.queued_count)
      .key("skippedCount").value(run.skipped_count)
      .key("accepted").value(run.accepted)
      .key("failed").value(run.failed)
      .key("errorCode").value(run.error_code)
      .key("completedAt").value(run.completed_at)
      .end_object();
}

}  // namespace lumapost::occasions
