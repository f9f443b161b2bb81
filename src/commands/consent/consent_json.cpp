/*
 * Defines, inside the consent namespace, the decoding tables for the four consent argument records
 * and the dashboard query, plus the JSON writers for the consent result records. Each table row
 * binds a struct member to its camelCase key. Each writer emits one object whose keys follow its
 * row list. The dashboard writer nests the settings object, the summary object and the two record
 * lists, then writes the two totals and finally page and pageSize.
 */
#include "commands/consent/consent_json.h"

#include "infrastructure/json/field_writer.h"
#include "infrastructure/json/table_definition.h"

namespace lumapost::consent {

using json::field;
using json::kDefaulted;

// The rows run from accountId to provenance in the struct's declared member order. A new member
// needs a row here, placed at its position in the struct, or it is never decoded.
LP_DEFINE_RECORD_TABLE(RecordConsentInput, field<&R::account_id>("accountId"), field<&R::contact_id>("contactId"),
                       field<&R::destination>("destination"), field<&R::state>("state"), field<&R::source>("source"),
                       field<&R::notes>("notes"), field<&R::provenance>("provenance"))

LP_DEFINE_RECORD_TABLE(SuppressDestinationInput, field<&R::account_id>("accountId"), field<&R::contact_id>("contactId"),
                       field<&R::destination>("destination"), field<&R::reason>("reason"), field<&R::source>("source"))

LP_DEFINE_RECORD_TABLE(ReverseSuppressionInput, field<&R::suppression_id>("suppressionId"), field<&R::note>("note"),
                       field<&R::confirmed>("confirmed"))

LP_DEFINE_RECORD_TABLE(SaveConsentSettingsInput, field<&R::unknown_consent_policy>("unknownConsentPolicy"))

// `includeRemoved` is a plain boolean with a default: absent keeps false, null is a wrong type.
// The array form may leave `includeRemoved` off.
LP_DEFINE_SHORT_RECORD_TABLE(ConsentDashboardQuery, 2, field<&R::page>("page"), field<&R::page_size>("pageSize"),
                             field<&R::include_removed>("includeRemoved", kDefaulted))

LP_RECORD_WRITER(ConsentRecord, out<&R::id>("id"), out<&R::contact_id>("contactId"),
                 out<&R::contact_name>("contactName"), out<&R::account_id>("accountId"),
                 out<&R::account_name>("accountName"), out<&R::normalized_destination>("normalizedDestination"),
                 out<&R::state>("state"), out<&R::source>("source"), out<&R::recorded_at>("recordedAt"),
                 out<&R::notes>("notes"), out<&R::provenance>("provenance"), out<&R::actor_type>("actorType"))

LP_RECORD_WRITER(SuppressionEntry, out<&R::id>("id"), out<&R::contact_id>("contactId"),
                 out<&R::contact_name>("contactName"), out<&R::account_id>("accountId"),
                 out<&R::account_name>("accountName"), out<&R::normalized_destination>("normalizedDestination"),
                 out<&R::reason>("reason"), out<&R::source>("source"), out<&R::created_at>("createdAt"),
                 out<&R::updated_at>("updatedAt"), out<&R::removed_at>("removedAt"),
                 out<&R::reversal_count>("reversalCount"))

LP_RECORD_WRITER(ConsentSettings, out<&R::unknown_consent_policy>("unknownConsentPolicy"),
                 out<&R::updated_at>("updatedAt"))

LP_RECORD_WRITER(ConsentSummary, out<&R::unknown>("unknown"), out<&R::opted_in>("optedIn"),
                 out<&R::opted_out>("optedOut"), out<&R::active_suppressions>("activeSuppressions"),
                 out<&R::opt_out_suppressions>("optOutSuppressions"),
                 out<&R::do_not_contact_suppressions>("doNotContactSuppressions"),
                 out<&R::hard_failure_suppressions>("hardFailureSuppressions"))

LP_RECORD_WRITER(ConsentDashboard, out<&R::settings>("settings"), out<&R::summary>("summary"),
                 out<&R::consent_records>("consentRecords"), out<&R::suppressions>("suppressions"),
                 out<&R::total_consent_records>("totalConsentRecords"),
                 out<&R::total_suppressions>("totalSuppressions"), out<&R::page>("page"),
                 out<&R::page_size>("pageSize"))

}  // namespace lumapost::consent
