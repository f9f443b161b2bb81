#include "application/campaigns/drafts/draft_json.h"

#include <utility>
#include <vector>

#include "infrastructure/json/json_reader.h"

namespace lumapost::campaigns {
namespace {

using json::DecodeStatus;
using json::FieldSpec;
using json::field;
using json::kDefaulted;
using json::RecordTable;
using json::Value;

// `variables`: an object whose every value is a string; the reader already kept the last of a
// repeated name.
DecodeStatus decode_variables(const Value& v, PastedRecipientInput& out, bool secret) {
  if (!v.is_object()) return json::invalid_type(v, "a map", secret);
  std::map<std::string, std::string> variables;
  for (auto member = v.begin(); member != v.end(); ++member) {
    if (auto st = json::decode_value(member.value(), variables[member.key()], secret); !st) return st;
  }
  out.variables = std::move(variables);
  return {};
}

void write_texts(json::JsonWriter& w, const std::vector<std::string>& texts) {
  w.begin_array();
  for (const std::string& text : texts) w.value(text);
  w.end_array();
}

}  // namespace

const RecordTable<CampaignFilters>& record_table(std::type_identity<CampaignFilters>) {
  static constexpr FieldSpec<CampaignFilters> kFields[] = {
      field<&CampaignFilters::consent_state>("consentState"),
      field<&CampaignFilters::consent_states>("consentStates", kDefaulted),
      field<&CampaignFilters::lead_source_ids>("leadSourceIds", kDefaulted),
      field<&CampaignFilters::tag_ids>("tagIds", kDefaulted),
      field<&CampaignFilters::preferred_language>("preferredLanguage"),
      field<&CampaignFilters::country_calling_code>("countryCallingCode"),
      field<&CampaignFilters::customer_type>("customerType"),
  };
  static constexpr RecordTable<CampaignFilters> kTable{"CampaignFilters", kFields, false, 0};
  return kTable;
}

const RecordTable<PastedRecipientInput>& record_table(std::type_identity<PastedRecipientInput>) {
  static constexpr FieldSpec<PastedRecipientInput> kFields[] = {
      field<&PastedRecipientInput::destination>("destination", kDefaulted),
      field<&PastedRecipientInput::display_name>("displayName", kDefaulted),
      FieldSpec<PastedRecipientInput>{"variables", false, false, &decode_variables},
  };
  static constexpr RecordTable<PastedRecipientInput> kTable{"PastedRecipientInput", kFields, false, 0};
  return kTable;
}

const RecordTable<CampaignSourceInput>& record_table(std::type_identity<CampaignSourceInput>) {
  static constexpr FieldSpec<CampaignSourceInput> kFields[] = {
      field<&CampaignSourceInput::source_type>("sourceType"),
      field<&CampaignSourceInput::entity_id>("entityId"),
      field<&CampaignSourceInput::contact_ids>("contactIds", kDefaulted),
      field<&CampaignSourceInput::pasted_recipients>("pastedRecipients", kDefaulted),
      field<&CampaignSourceInput::filters>("filters", kDefaulted),
  };
  static constexpr RecordTable<CampaignSourceInput> kTable{"CampaignSourceInput", kFields, false, 2};
  return kTable;
}

const RecordTable<CampaignVariantInput>& record_table(std::type_identity<CampaignVariantInput>) {
  static constexpr FieldSpec<CampaignVariantInput> kFields[] = {
      field<&CampaignVariantInput::id>("id"),
      field<&CampaignVariantInput::name>("name"),
      field<&CampaignVariantInput::body>("body"),
      field<&CampaignVariantInput::allocation>("allocation"),
      field<&CampaignVariantInput::segment_id>("segmentId"),
  };
  static constexpr RecordTable<CampaignVariantInput> kTable{"CampaignVariantInput", kFields};
  return kTable;
}

const RecordTable<CampaignRecurrenceInput>& record_table(std::type_identity<CampaignRecurrenceInput>) {
  static constexpr FieldSpec<CampaignRecurrenceInput> kFields[] = {
      field<&CampaignRecurrenceInput::enabled>("enabled", kDefaulted),
      field<&CampaignRecurrenceInput::interval>("interval", kDefaulted),
      field<&CampaignRecurrenceInput::unit>("unit", kDefaulted),
      field<&CampaignRecurrenceInput::month_day>("monthDay"),
  };
  static constexpr RecordTable<CampaignRecurrenceInput> kTable{"CampaignRecurrenceInput", kFields, false, 0};
  return kTable;
}

void write_json(json::JsonWriter& w, const CampaignFilters& filters) {
  w.begin_object().key("consentState").value(filters.consent_state).key("consentStates");
  write_texts(w, filters.consent_states);
  w.key("leadSourceIds");
  write_texts(w, filters.lead_source_ids);
  w.key("tagIds");
  write_texts(w, filters.tag_ids);
  w.key("preferredLanguage").value(filters.preferred_language);
  w.key("countryCallingCode").value(filters.country_calling_code);
  w.key("customerType").value(filters.customer_type).end_object();
}

void write_json(json::JsonWriter& w, const PastedRecipientInput& recipient) {
  w.begin_object().key("destination").value(recipient.destination).key("displayName").value(recipient.display_name);
  w.key("variables").begin_object();
  for (const auto& [name, value] : recipient.variables) w.key(name).value(value);
  w.end_object().end_object();
}

void write_json(json::JsonWriter& w, const CampaignSourceInput& source) {
  w.begin_object().key("sourceType").value(source.source_type).key("entityId").value(source.entity_id);
  w.key("contactIds");
  write_texts(w, source.contact_ids);
  w.key("pastedRecipients").begin_array();
  for (const PastedRecipientInput& recipient : source.pasted_recipients) write_json(w, recipient);
  w.end_array().key("filters");
  write_json(w, source.filters);
  w.end_object();
}

void write_json(json::JsonWriter& w, const CampaignVariantInput& variant) {
  w.begin_object().key("id").value(variant.id).key("name").value(variant.name).key("body").value(variant.body);
  w.key("allocation").value(variant.allocation).key("segmentId").value(variant.segment_id).end_object();
}

void write_json(json::JsonWriter& w, const CampaignRecurrenceInput& recurrence) {
  w.begin_object().key("enabled").value(recurrence.enabled).key("interval").value(recurrence.interval);
  w.key("unit").value(recurrence.unit).key("monthDay").value(recurrence.month_day).end_object();
}

void serialize_campaign_source_input(const CampaignSourceInput& source, std::string& out) {
  json::JsonWriter w;
  write_json(w, source);
  out += w.text();
}

void serialize_pasted_recipient_input(const PastedRecipientInput& recipient, std::string& out) {
  json::JsonWriter w;
  write_json(w, recipient);
  out += w.text();
}

std::expected<CampaignSourceInput, std::string> parse_campaign_source_definition(std::string_view text) {
  auto value = json::read_stored_json(text, "variables");
  if (!value) return std::unexpected(std::move(value).error());
  CampaignSourceInput source;
  if (auto st = json::decode_value(*value, source); !st) return std::unexpected(std::move(st).error());
  return source;
}

}  // namespace lumapost::campaigns
