#include "commands/campaigns/campaign_preview_json.h"

namespace lumapost::campaigns {

void write_json(json::JsonWriter& w, const AudienceSummary& s) {
  w.begin_object()
      .key("total").value(s.total)
      .key("eligible").value(s.eligible)
      .key("unknownConsent").value(s.unknown_consent)
      .key("optedOut").value(s.opted_out)
      .key("suppressed").value(s.suppressed)
      .key("invalid").value(s.invalid)
      .key("duplicates").value(s.duplicates)
      .end_object();
}

void write_json(json::JsonWriter& w, const PreviewRecipient& r) {
  w.begin_object()
      .key("destination").value(r.destination)
      .key("displayName").value(r.display_name)
      .key("consent").value(r.consent)
      .key("exclusionReason").value(r.exclusion_reason)
      .key("variantId").value(r.variant_id)
      .key("variantName").value(r.variant_name)
      .key("renderedBody").value(r.rendered_body)
      .end_object();
}

void write_json(json::JsonWriter& w, const VariantAssignment& a) {
  w.begin_object().key("id").value(a.id).key("name").value(a.name).key("assigned").value(a.assigned).end_object();
}

void write_json(json::JsonWriter& w, const CampaignPreview& p) {
  w.begin_object().key("summary");
  write_json(w, p.summary);
  w.key("included").value(p.included)
      .key("excluded").value(p.excluded)
      .key("canFinalize").value(p.can_finalize)
      .key("blockReasons").begin_array();
  for (const std::string& reason : p.block_reasons) w.value(reason);
  w.end_array().key("unassigned").value(p.unassigned).key("variants").begin_array();
  for (const VariantAssignment& a : p.variants) write_json(w, a);
  w.end_array().key("recipients").begin_array();
  for (const PreviewRecipient& r : p.recipients) write_json(w, r);
  w.end_array().end_object();
}

}  // namespace lumapost::campaigns
