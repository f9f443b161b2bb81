/*
 * Writes account, diagnostics, sending-health and account-context results by turning each into its
 * module's ordered JSON and copying that compact text as one value through write_ordered_json. The
 * keys therefore keep the order the module's encoder gives them.
 */
#include "commands/results/account_results.h"

#include "application/accounts/account_json.h"
#include "application/sending_health/sending_health_json.h"
#include "commands/results/core_results.h"

namespace lumapost {

void write_json(json::JsonWriter& w, const MessagingAccount& account) {
  write_ordered_json(w, messaging_account_json(account));
}
void write_json(json::JsonWriter& w, const AccountDiagnostics& diagnostics) {
  write_ordered_json(w, account_diagnostics_json(diagnostics));
}
void write_json(json::JsonWriter& w, const SendingHealthAssessment& assessment) {
  write_ordered_json(w, sending_health_assessment_json(assessment));
}
void write_json(json::JsonWriter& w, const AccountContext& context) {
  write_ordered_json(w, account_context_json(context));
}

}  // namespace lumapost
