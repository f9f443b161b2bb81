// Result writers of the account commands: the accounts (with their capabilities and Meta
// settings), their diagnostics, the account context and the sending-health assessment, members
// in the order their records declare, an absent optional value as null.
//
// Thread-safety: stateless.
#pragma once

#include "application/account_context/account_context.h"
#include "application/accounts/account_records.h"
#include "application/sending_health/sending_health_records.h"
#include "commands/results/result_writer.h"

namespace lumapost {

void write_json(json::JsonWriter& w, const TransportCapabilities& capabilities);
void write_json(json::JsonWriter& w, const MetaCloudAccountSettings& settings);
void write_json(json::JsonWriter& w, const MessagingAccount& account);
void write_json(json::JsonWriter& w, const AccountConnectionEvent& event);
void write_json(json::JsonWriter& w, const AccountDiagnostics& diagnostics);
void write_json(json::JsonWriter& w, const SendingHealthAssessment& assessment);
void write_json(json::JsonWriter& w, const AccountContext& context);

}  // namespace lumapost
