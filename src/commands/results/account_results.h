// Result writers of the account commands. The accounts, account-context and sending-health
// modules encode their records as ordered JSON (members in their documented order); these
// writers copy that text as one value, so the command replies and the modules agree.
//
// Thread-safety: stateless.
#pragma once

#include "application/account_context/account_context.h"
#include "application/accounts/account_records.h"
#include "application/sending_health/sending_health_records.h"
#include "commands/results/result_writer.h"

namespace lumapost {

void write_json(json::JsonWriter& w, const MessagingAccount& account);
void write_json(json::JsonWriter& w, const AccountDiagnostics& diagnostics);
void write_json(json::JsonWriter& w, const SendingHealthAssessment& assessment);
void write_json(json::JsonWriter& w, const AccountContext& context);

}  // namespace lumapost
