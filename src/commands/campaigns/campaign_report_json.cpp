#include "commands/campaigns/campaign_report_json.h"

#include "commands/campaigns/campaign_summary_json.h"

namespace lumapost::campaigns {

void write_json(json::JsonWriter& w, const ErrorCodeCount& e) {
  w.begin_object().key("code").value(e.code).key("count").value(e.count).end_object();
}

void write_json(json::JsonWriter& w, const CampaignReportSummary& s) {
  w.begin_object().key("campaign");
  write_json(w, s.campaign);
  w.key("reportKind").value(s.report_kind)
      .key("occasionRuleName").value(s.occasion_rule_name)
      .key("pending").value(s.pending)
      .key("sending").value(s.sending)
      .key("acknowledged").value(s.acknowledged)
      .key("failed").value(s.failed)
      .key("ambiguous").value(s.ambiguous)
      .key("excludedAtSend").value(s.excluded_at_send)
      .key("attempted").value(s.attempted)
      .key("runCount").value(s.run_count)
      .key("startedAt").value(s.started_at)
      .key("completedAt").value(s.completed_at)
      .key("metaTemplateName").value(s.meta_template_name)
      .key("metaTemplateLanguage").value(s.meta_template_language)
      .key("errors");
  ::lumapost::write_json(w, s.errors);
  w.end_object();
}

void write_json(json::JsonWriter& w, const CampaignRunReport& r) {
  w.begin_object()
      .key("runNumber").value(r.run_number)
      .key("status").value(r.status)
      .key("scheduledAt").value(r.scheduled_at)
      .key("startedAt").value(r.started_at)
      .key("completedAt").value(r.completed_at)
      .key("totalRecipients").value(r.total_recipients)
      .key("acknowledged").value(r.acknowledged)
      .key("failed").value(r.failed)
      .key("ambiguous").value(r.ambiguous)
      .key("excluded").value(r.excluded)
      .end_object();
}

void write_json(json::JsonWriter& w, const ReportRecipient& r) {
  w.begin_object()
      .key("id").value(r.id)
      .key("displayName").value(r.display_name)
      .key("destination").value(r.destination)
      .key("consent").value(r.consent)
      .key("status").value(r.status)
      .key("attemptCount").value(r.attempt_count)
      .key("lastErrorCode").value(r.last_error_code)
      .key("sentAt").value(r.sent_at)
      .end_object();
}

void write_json(json::JsonWriter& w, const CampaignReportDetail& d) {
  w.begin_object().key("summary");
  write_json(w, d.summary);
  w.key("recipients");
  ::lumapost::write_json(w, d.recipients);
  w.key("recipientTotal").value(d.recipient_total).key("page").value(d.page).key("pageSize").value(d.page_size);
  w.key("runs");
  ::lumapost::write_json(w, d.runs);
  w.end_object();
}

void write_json(json::JsonWriter& w, const VariantReportRow& v) {
  w.begin_object()
      .key("id").value(v.id)
      .key("name").value(v.name)
      .key("allocation").value(v.allocation)
      .key("segmentId").value(v.segment_id)
      .key("segmentName").value(v.segment_name)
      .key("assigned").value(v.assigned)
      .key("attempted").value(v.attempted)
      .key("acknowledged").value(v.acknowledged)
      .key("failed").value(v.failed)
      .key("unconfirmed").value(v.unconfirmed)
      .key("replies").value(v.replies)
      .key("optOuts").value(v.opt_outs)
      .end_object();
}

void write_json(json::JsonWriter& w, const VariantRecipientRow& r) {
  w.begin_object()
      .key("id").value(r.id)
      .key("displayName").value(r.display_name)
      .key("destination").value(r.destination)
      .key("variantId").value(r.variant_id)
      .key("variantName").value(r.variant_name)
      .key("status").value(r.status)
      .key("attempted").value(r.attempted)
      .key("replied").value(r.replied)
      .key("optedOut").value(r.opted_out)
      .end_object();
}

void write_json(json::JsonWriter& w, const CampaignVariantReport& r) {
  w.begin_object()
      .key("campaignId").value(r.campaign_id)
      .key("campaignName").value(r.campaign_name)
      .key("variantMode").value(r.variant_mode)
      .key("variants");
  ::lumapost::write_json(w, r.variants);
  w.key("recipients");
  ::lumapost::write_json(w, r.recipients);
  w.key("recipientTotal").value(r.recipient_total).key("page").value(r.page).key("pageSize").value(r.page_size);
  w.end_object();
}

}  // namespace lumapost::campaigns
