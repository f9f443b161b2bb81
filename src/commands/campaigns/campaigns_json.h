// Argument records of the campaign commands. The Meta template configuration is read into its
// typed form by the templates' reader; the other records nested in a draft (variants, source,
// recurrence) belong to the campaign module and are kept as read for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

using CampaignVariantInput = json::UntabledRecord<"CampaignVariantInput">;
using CampaignSourceInput = json::UntabledRecord<"CampaignSourceInput">;
using CampaignRecurrenceInput = json::UntabledRecord<"CampaignRecurrenceInput">;

// `save_campaign_draft`, `preview_campaign`.
struct CampaignDraftInput {
  std::optional<std::string> id;
  std::string account_id;
  std::string name;
  std::string message_body;
  std::optional<std::string> delivery_mode;  // absent: "meta_template"
  std::optional<std::string> meta_template_name;
  std::optional<std::string> meta_template_language;
  templates::MetaTemplateConfig meta_template_config;  // absent: the campaign default
  std::string unknown_consent_policy;
  std::string missing_value_behavior;
  std::optional<std::string> attachment_id;
  std::string variant_mode;
  std::optional<std::vector<CampaignVariantInput>> variants;
  CampaignSourceInput source;
  std::optional<CampaignRecurrenceInput> recurrence;
};

// CONFIG gives the row of `metaTemplateConfig`, which the finalize input reads differently.
#define LP_DRAFT_FIELDS(F, CONFIG)                                          \
  F(id, "id"), F(account_id, "accountId"), F(name, "name"),                 \
      F(message_body, "messageBody"), F(delivery_mode, "deliveryMode"),     \
      F(meta_template_name, "metaTemplateName"),                            \
      F(meta_template_language, "metaTemplateLanguage"),                    \
      CONFIG("metaTemplateConfig"),                                         \
      F(unknown_consent_policy, "unknownConsentPolicy"),                    \
      F(missing_value_behavior, "missingValueBehavior"),                    \
      F(attachment_id, "attachmentId"), F(variant_mode, "variantMode"),     \
      F(variants, "variants"), F(source, "source"), F(recurrence, "recurrence")

#define LP_DRAFT_FIELD(member, name) field<&CampaignDraftInput::member>(name)
#define LP_DRAFT_CONFIG(name) field<&CampaignDraftInput::meta_template_config>(name, kDefaulted)
LP_RECORD_TABLE(CampaignDraftInput, false, LP_DRAFT_FIELDS(LP_DRAFT_FIELD, LP_DRAFT_CONFIG))
#undef LP_DRAFT_CONFIG
#undef LP_DRAFT_FIELD

// `finalize_campaign`: the draft's members at the top level of one object, beside its own two.
struct FinalizeCampaignInput {
  CampaignDraftInput draft;
  std::optional<std::int64_t> scheduled_at;
  bool safety_acknowledged = false;
};

// The draft's members reach the reader set aside from the finalize object, so an over-long
// positional configuration is reported in the set-aside words ("expected 5 elements in sequence").
inline json::DecodeStatus read_set_aside_meta_config(const json::Value& v, FinalizeCampaignInput& out,
                                                     bool /*secret*/) {
  auto read = templates::read_meta_template_config(v, templates::ArgumentForm::kSetAside);
  if (!read) return std::unexpected(std::move(read).error());
  out.draft.meta_template_config = std::move(*read);
  return {};
}

#define LP_FINALIZE_DRAFT_FIELD(member, name) field_in<&FinalizeCampaignInput::draft, &CampaignDraftInput::member>(name)
#define LP_FINALIZE_CONFIG(name) FieldSpec<FinalizeCampaignInput>{name, false, false, &read_set_aside_meta_config}
LP_RECORD_TABLE(FinalizeCampaignInput, true, LP_DRAFT_FIELDS(LP_FINALIZE_DRAFT_FIELD, LP_FINALIZE_CONFIG),
                field<&FinalizeCampaignInput::scheduled_at>("scheduledAt"),
                field<&FinalizeCampaignInput::safety_acknowledged>("safetyAcknowledged"))
#undef LP_FINALIZE_CONFIG
#undef LP_FINALIZE_DRAFT_FIELD
#undef LP_DRAFT_FIELDS

// `get_campaign_draft`, `refresh_paused_campaign_audience`.
struct CampaignIdInput {
  std::string campaign_id;
};
LP_RECORD_TABLE(CampaignIdInput, false, field<&CampaignIdInput::campaign_id>("campaignId"))

// `list_campaigns`.
struct CampaignQuery {
  std::int64_t page = 0;
  std::int64_t page_size = 0;
  std::optional<std::string> account_id;
};
LP_RECORD_TABLE(CampaignQuery, false, field<&CampaignQuery::page>("page"),
                field<&CampaignQuery::page_size>("pageSize"), field<&CampaignQuery::account_id>("accountId"))

// `control_campaign`.
struct CampaignControlInput {
  std::string campaign_id;
  std::string action;
  std::optional<bool> confirmed;
};
LP_RECORD_TABLE(CampaignControlInput, false, field<&CampaignControlInput::campaign_id>("campaignId"),
                field<&CampaignControlInput::action>("action"),
                field<&CampaignControlInput::confirmed>("confirmed"))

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

// `list_campaign_reports`.
struct CampaignReportQuery {
  std::int64_t page = 0;
  std::int64_t page_size = 0;
  std::optional<std::string> account_id;
};
LP_RECORD_TABLE(CampaignReportQuery, false, field<&CampaignReportQuery::page>("page"),
                field<&CampaignReportQuery::page_size>("pageSize"),
                field<&CampaignReportQuery::account_id>("accountId"))

// `get_campaign_report`.
struct CampaignReportDetailQuery {
  std::string campaign_id;
  std::int64_t page = 0;
  std::int64_t page_size = 0;
};
LP_RECORD_TABLE(CampaignReportDetailQuery, false, field<&CampaignReportDetailQuery::campaign_id>("campaignId"),
                field<&CampaignReportDetailQuery::page>("page"),
                field<&CampaignReportDetailQuery::page_size>("pageSize"))

}  // namespace lumapost
