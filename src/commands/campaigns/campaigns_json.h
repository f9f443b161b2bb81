// Argument records of the campaign commands. The Meta template configuration is read into its
// typed form by the templates' reader; the other records nested in a draft (variants, source,
// recurrence) are read by the campaign drafts' own tables (`application/campaigns/drafts/`).
//
// A default stands in for a missing key only, never for null: `deliveryMode`,
// `metaTemplateConfig`, `variants`, `recurrence` and the control input's `confirmed` refuse null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application/campaigns/control/campaign_control.h"
#include "application/campaigns/drafts/draft_json.h"
#include "application/campaigns/reports/report_records.h"
#include "application/campaigns/reports/variant_report.h"
#include "application/templates/meta_config_reader.h"
#include "commands/common/record_table.h"

namespace lumapost {
namespace json {

// A draft's `metaTemplateConfig`, read by the one typed reader of the configuration.
template <>
struct Decode<templates::MetaTemplateConfig> {
  static DecodeStatus run(const Value& v, templates::MetaTemplateConfig& out, bool /*secret*/) {
    auto read = templates::read_meta_template_config(v, templates::ArgumentForm::kCommandArgument);
    if (!read) return std::unexpected(std::move(read).error());
    out = std::move(*read);
    return {};
  }
};

}  // namespace json

namespace campaigns {

// `save_campaign_draft`, `preview_campaign`.
// F(member, key) gives a required or optional row, D(member, key) a defaulted one; CONFIG gives
// the row of `metaTemplateConfig`, which the finalize input reads differently. The draft's own
// table, which also writes the draft, is in campaign_draft_json.cpp.
#define LP_DRAFT_FIELDS(F, D, CONFIG)                                       \
  F(id, "id"), F(account_id, "accountId"), F(name, "name"),                 \
      F(message_body, "messageBody"), D(delivery_mode, "deliveryMode"),     \
      F(meta_template_name, "metaTemplateName"),                            \
      F(meta_template_language, "metaTemplateLanguage"),                    \
      CONFIG("metaTemplateConfig"),                                         \
      F(unknown_consent_policy, "unknownConsentPolicy"),                    \
      F(missing_value_behavior, "missingValueBehavior"),                    \
      F(attachment_id, "attachmentId"), F(variant_mode, "variantMode"),     \
      D(variants, "variants"), F(source, "source"), D(recurrence, "recurrence")

// The array form is complete with 14 elements (the recurrence left off) or 15.
inline constexpr std::size_t kDraftMinArrayElements = 14;

const json::RecordTable<CampaignDraftInput>& record_table(std::type_identity<CampaignDraftInput>);

// `finalize_campaign`: the draft's members at the top level of one object, beside its own two.
// The draft's members reach the reader set aside from the finalize object, so an over-long
// positional configuration is reported in the set-aside words ("expected 5 elements in sequence").
inline json::DecodeStatus read_set_aside_meta_config(const json::Value& v, FinalizeCampaignInput& out,
                                                     bool /*secret*/) {
  auto read = templates::read_meta_template_config(v, templates::ArgumentForm::kSetAside);
  if (!read) return std::unexpected(std::move(read).error());
  out.draft.meta_template_config = std::move(*read);
  return {};
}

// The finalize input's own two members come first in the table; its decoder reads them before
// any draft member (see Decode<FinalizeCampaignInput> below).
inline constexpr std::size_t kFinalizeOwnFields = 2;

#define LP_FINALIZE_DRAFT_FIELD(member, name) field_in<&FinalizeCampaignInput::draft, &CampaignDraftInput::member>(name)
#define LP_FINALIZE_DRAFT_DEFAULTED(member, name) \
  field_in<&FinalizeCampaignInput::draft, &CampaignDraftInput::member>(name, kDefaulted)
#define LP_FINALIZE_CONFIG(name) FieldSpec<FinalizeCampaignInput>{name, false, false, &read_set_aside_meta_config}
LP_RECORD_TABLE(FinalizeCampaignInput, true, field<&FinalizeCampaignInput::scheduled_at>("scheduledAt"),
                field<&FinalizeCampaignInput::safety_acknowledged>("safetyAcknowledged"),
                LP_DRAFT_FIELDS(LP_FINALIZE_DRAFT_FIELD, LP_FINALIZE_DRAFT_DEFAULTED, LP_FINALIZE_CONFIG))
#undef LP_FINALIZE_CONFIG
#undef LP_FINALIZE_DRAFT_DEFAULTED
#undef LP_FINALIZE_DRAFT_FIELD

}  // namespace campaigns

namespace json {

// `scheduledAt` and `safetyAcknowledged` are read (and a missing `safetyAcknowledged` refused)
// before any member of the draft is looked at; then the draft from the remaining members.
template <>
struct Decode<campaigns::FinalizeCampaignInput> {
  using Input = campaigns::FinalizeCampaignInput;
  static DecodeStatus run(const Value& v, Input& out, bool secret) {
    const RecordTable<Input>& table = record_table(std::type_identity<Input>{});
    const RecordTable<Input> own{table.name, table.fields.first(campaigns::kFinalizeOwnFields), true};
    const RecordTable<Input> draft{table.name, table.fields.subspan(campaigns::kFinalizeOwnFields), true};
    if (auto st = decode_record(v, out, own, secret); !st) return st;
    return decode_record(v, out, draft, secret);
  }
};

}  // namespace json

// `get_campaign_draft`, `refresh_paused_campaign_audience`.
struct CampaignIdInput {
  std::string campaign_id;
};
LP_RECORD_TABLE(CampaignIdInput, false, field<&CampaignIdInput::campaign_id>("campaignId"))

namespace campaigns {
// `control_campaign`. `confirmed` may be left off, also in the array form.
LP_SHORT_RECORD_TABLE(CampaignControlInput, 2, field<&CampaignControlInput::campaign_id>("campaignId"),
                      field<&CampaignControlInput::action>("action"),
                      field<&CampaignControlInput::confirmed>("confirmed", kDefaulted))
}  // namespace campaigns

// `delete_campaign`.
struct DeleteCampaignInput {
  std::string campaign_id;
  bool confirmed = false;
};
LP_RECORD_TABLE(DeleteCampaignInput, false, field<&DeleteCampaignInput::campaign_id>("campaignId"),
                field<&DeleteCampaignInput::confirmed>("confirmed"))

// `clone_campaign`.
struct CloneCampaignInput {
  std::string campaign_id;
  std::string name;
};
LP_RECORD_TABLE(CloneCampaignInput, false, field<&CloneCampaignInput::campaign_id>("campaignId"),
                field<&CloneCampaignInput::name>("name"))

// `remove_paused_campaign_recipient`.
struct RemoveCampaignRecipientInput {
  std::string campaign_id;
  std::string recipient_id;
};
LP_RECORD_TABLE(RemoveCampaignRecipientInput, false,
                field<&RemoveCampaignRecipientInput::campaign_id>("campaignId"),
                field<&RemoveCampaignRecipientInput::recipient_id>("recipientId"))

namespace campaigns {

// `list_campaigns`.
LP_RECORD_TABLE(CampaignQuery, false, field<&CampaignQuery::page>("page"),
                field<&CampaignQuery::page_size>("pageSize"), field<&CampaignQuery::account_id>("accountId"))

// `list_campaign_reports`.
LP_RECORD_TABLE(CampaignReportQuery, false, field<&CampaignReportQuery::page>("page"),
                field<&CampaignReportQuery::page_size>("pageSize"),
                field<&CampaignReportQuery::account_id>("accountId"))

// `get_campaign_report`.
LP_RECORD_TABLE(CampaignReportDetailQuery, false, field<&CampaignReportDetailQuery::campaign_id>("campaignId"),
                field<&CampaignReportDetailQuery::page>("page"),
                field<&CampaignReportDetailQuery::page_size>("pageSize"))

// `get_campaign_variant_report`.
LP_RECORD_TABLE(VariantReportQuery, false, field<&VariantReportQuery::campaign_id>("campaignId"),
                field<&VariantReportQuery::page>("page"), field<&VariantReportQuery::page_size>("pageSize"))

}  // namespace campaigns

}  // namespace lumapost
