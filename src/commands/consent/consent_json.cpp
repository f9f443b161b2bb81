#include "commands/consent/consent_json.h"

namespace lumapost::consent {

using json::field;
using json::FieldSpec;
using json::kDefaulted;
using json::RecordTable;

const RecordTable<RecordConsentInput>& record_table(std::type_identity<RecordConsentInput>) {
  static constexpr FieldSpec<RecordConsentInput> kFields[] = {
      field<&RecordConsentInput::account_id>("accountId"),
      field<&RecordConsentInput::contact_id>("contactId"),
      field<&RecordConsentInput::destination>("destination"),
      field<&RecordConsentInput::state>("state"),
      field<&RecordConsentInput::source>("source"),
      field<&RecordConsentInput::notes>("notes"),
      field<&RecordConsentInput::provenance>("provenance"),
  };
  static constexpr RecordTable<RecordConsentInput> kTable{"RecordConsentInput", kFields};
  return kTable;
}

const RecordTable<SuppressDestinationInput>& record_table(std::type_identity<SuppressDestinationInput>) {
  static constexpr FieldSpec<SuppressDestinationInput> kFields[] = {
      field<&SuppressDestinationInput::account_id>("accountId"),
      field<&SuppressDestinationInput::contact_id>("contactId"),
      field<&SuppressDestinationInput::destination>("destination"),
      field<&SuppressDestinationInput::reason>("reason"),
      field<&SuppressDestinationInput::source>("source"),
  };
  static constexpr RecordTable<SuppressDestinationInput> kTable{"SuppressDestinationInput", kFields};
  return kTable;
}

const RecordTable<ReverseSuppressionInput>& record_table(std::type_identity<ReverseSuppressionInput>) {
  static constexpr FieldSpec<ReverseSuppressionInput> kFields[] = {
      field<&ReverseSuppressionInput::suppression_id>("suppressionId"),
      field<&ReverseSuppressionInput::note>("note"),
      field<&ReverseSuppressionInput::confirmed>("confirmed"),
  };
  static constexpr RecordTable<ReverseSuppressionInput> kTable{"ReverseSuppressionInput", kFields};
  return kTable;
}

const RecordTable<SaveConsentSettingsInput>& record_table(std::type_identity<SaveConsentSettingsInput>) {
  static constexpr FieldSpec<SaveConsentSettingsInput> kFields[] = {
      field<&SaveConsentSettingsInput::unknown_consent_policy>("unknownConsentPolicy"),
  };
  static constexpr RecordTable<SaveConsentSettingsInput> kTable{"SaveConsentSettingsInput", kFields};
  return kTable;
}

const RecordTable<ConsentDashboardQuery>& record_table(std::type_identity<ConsentDashboardQuery>) {
  // `includeRemoved` is a plain boolean with a default: absent keeps false, null is a wrong type.
  static constexpr FieldSpec<ConsentDashboardQuery> kFields[] = {
      field<&ConsentDashboardQuery::page>("page"),
      field<&ConsentDashboardQuery::page_size>("pageSize"),
      field<&ConsentDashboardQuery::include_removed>("includeRemoved", kDefaulted),
  };
  // The array form may leave `includeRemoved` off.
  static constexpr RecordTable<ConsentDashboardQuery> kTable{"ConsentDashboardQuery", kFields, false, 2};
  return kTable;
}

void write_json(json::JsonWriter& w, const ConsentRecord& r) {
  w.begin_object()
      .key("id").value(r.id)
      .key("contactId").value(r.contact_id)
      .key("contactName").value(r.contact_name)
      .key("accountId").value(r.account_id)
      .key("accountName").value(r.account_name)
      .key("normalizedDestination").value(r.normalized_destination)
      .key("state").value(r.state)
      .key("source").value(r.source)
      .key("recordedAt").value(r.recorded_at)
      .key("notes").value(r.notes)
      .key("provenance").value(r.provenance)
      .key("actorType").value(r.actor_type)
      .end_object();
}

void write_json(json::JsonWriter& w, const SuppressionEntry& e) {
  w.begin_object()
      .key("id").value(e.id)
      .key("contactId").value(e.contact_id)
      .key("contactName").value(e.contact_name)
      .key("accountId").value(e.account_id)
      .key("accountName").value(e.account_name)
      .key("normalizedDestination").value(e.normalized_destination)
      .key("reason").value(e.reason)
      .key("source").value(e.source)
      .key("createdAt").value(e.created_at)
      .key("updatedAt").value(e.updated_at)
      .key("removedAt").value(e.removed_at)
      .key("reversalCount").value(e.reversal_count)
      .end_object();
}

void write_json(json::JsonWriter& w, const ConsentSettings& s) {
  w.begin_object()
      .key("unknownConsentPolicy").value(s.unknown_consent_policy)
      .key("updatedAt").value(s.updated_at)
      .end_object();
}

void write_json(json::JsonWriter& w, const ConsentSummary& s) {
  w.begin_object()
      .key("unknown").value(s.unknown)
      .key("optedIn").value(s.opted_in)
      .key("optedOut").value(s.opted_out)
      .key("activeSuppressions").value(s.active_suppressions)
      .key("optOutSuppressions").value(s.opt_out_suppressions)
      .key("doNotContactSuppressions").value(s.do_not_contact_suppressions)
      .key("hardFailureSuppressions").value(s.hard_failure_suppressions)
      .end_object();
}

void write_json(json::JsonWriter& w, const ConsentDashboard& d) {
  w.begin_object().key("settings");
  write_json(w, d.settings);
  w.key("summary");
  write_json(w, d.summary);
  w.key("consentRecords");
  lumapost::write_json(w, d.consent_records);
  w.key("suppressions");
  lumapost::write_json(w, d.suppressions);
  w.key("totalConsentRecords").value(d.total_consent_records)
      .key("totalSuppressions").value(d.total_suppressions)
      .key("page").value(d.page)
      .key("pageSize").value(d.page_size)
      .end_object();
}

}  // namespace lumapost::consent
