/*
 * Defines the JSON field tables and writers for the draft's nested records through the record
 * macros. A hand-written decoder and writer pair handles the string map of a pasted recipient's
 * `variables`. Two serialisers append a record's compact JSON to a caller's string, and the parser
 * reads a stored source definition back into a `CampaignSourceInput`. All reading goes through
 * `json::decode_value`, driven by these tables.
 */
#include "application/campaigns/drafts/draft_json.h"

#include <utility>
#include <vector>

#include "infrastructure/json/field_writer.h"
#include "infrastructure/json/json_reader.h"

namespace lumapost::campaigns {
namespace {

using json::DecodeStatus;
using json::FieldSpec;
using json::kDefaulted;
using json::Value;

// `variables`: an object whose every value is a string; the reader already kept the last of a
// repeated name.
DecodeStatus decode_variables(const Value& v, PastedRecipientInput& out, bool secret) {
  // Anything but an object fails with the reader's type error, which names the expected kind "a
  // map".
  if (!v.is_object()) return json::invalid_type(v, "a map", secret);
  std::map<std::string, std::string> variables;
  for (auto member = v.begin(); member != v.end(); ++member) {
    // The map entry is created first and then decoded in place. A failing value ends the decode,
    // and `out.variables` is left untouched because it is assigned only after every member has
    // decoded.
    if (auto st = json::decode_value(member.value(), variables[member.key()], secret); !st) return st;
  }
  out.variables = std::move(variables);
  return {};
}

// `std::map` iterates in key order, so variables are written sorted by name, whatever order they
// were read in.
void write_variables(json::JsonWriter& w, const PastedRecipientInput& recipient) {
  w.begin_object();
  for (const auto& [name, value] : recipient.variables) w.key(name).value(value);
  w.end_object();
}

}  // namespace

LP_DEFINE_SHORT_RECORD_TABLE_AND_WRITER(CampaignFilters, 0, field<&R::consent_state>("consentState"),
                                        field<&R::consent_states>("consentStates", kDefaulted),
                                        field<&R::lead_source_ids>("leadSourceIds", kDefaulted),
                                        field<&R::tag_ids>("tagIds", kDefaulted),
                                        field<&R::preferred_language>("preferredLanguage"),
                                        field<&R::country_calling_code>("countryCallingCode"),
                                        field<&R::customer_type>("customerType"))

LP_DEFINE_SHORT_RECORD_TABLE_AND_WRITER(PastedRecipientInput, 0, field<&R::destination>("destination", kDefaulted),
                                        field<&R::display_name>("displayName", kDefaulted),
                                        FieldSpec<R>{"variables", false, false, &decode_variables, &write_variables})

LP_DEFINE_SHORT_RECORD_TABLE_AND_WRITER(CampaignSourceInput, 2, field<&R::source_type>("sourceType"),
                                        field<&R::entity_id>("entityId"),
                                        field<&R::contact_ids>("contactIds", kDefaulted),
                                        field<&R::pasted_recipients>("pastedRecipients", kDefaulted),
                                        field<&R::filters>("filters", kDefaulted))

LP_DEFINE_RECORD_TABLE_AND_WRITER(CampaignVariantInput, field<&R::id>("id"), field<&R::name>("name"),
                                  field<&R::body>("body"), field<&R::allocation>("allocation"),
                                  field<&R::segment_id>("segmentId"))

LP_DEFINE_SHORT_RECORD_TABLE_AND_WRITER(CampaignRecurrenceInput, 0, field<&R::enabled>("enabled", kDefaulted),
                                        field<&R::interval>("interval", kDefaulted),
                                        field<&R::unit>("unit", kDefaulted), field<&R::month_day>("monthDay"))

void serialize_campaign_source_input(const CampaignSourceInput& source, std::string& out) {
  // Each call uses a fresh writer and appends its text, so whatever `out` already holds is kept in
  // front.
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
  // The key name given here is the one place where a repeated key is accepted, the last value
  // winning. Anywhere else in the stored text a repeated key fails the read.
  auto value = json::read_stored_json(text, "variables");
  if (!value) return std::unexpected(std::move(value).error());
  CampaignSourceInput source;
  // A decode failure answers the decoder's own message.
  if (auto st = json::decode_value(*value, source); !st) return std::unexpected(std::move(st).error());
  return source;
}

}  // namespace lumapost::campaigns
