// Argument records of the account commands: the accounts module's own records
// (application/accounts/account_records.h, account_context.h) with their field tables.
// Decoding checks only shapes and types; trimming, lengths and allowed values are the
// operations'. The access token is flagged secret, so no decoding fault ever echoes it.
//
// Thread-safety: the tables are immutable; decoding is stateless.
//
// Result writers of the account commands: the accounts (with their capabilities and Meta
// settings), their diagnostics, the account context and the sending-health assessment, members
// in the order their records declare, an absent optional value as null.
//
// Thread-safety: stateless.
#pragma once

#include "application/account_context/account_context.h"
#include "application/accounts/account_records.h"
#include "application/sending_health/sending_health_records.h"
#include "commands/common/record_table.h"
#include "commands/common/result_writer.h"

namespace lumapost {

LP_RECORD_TABLE(AccountActionInput, false, field<&AccountActionInput::account_id>("accountId"))

LP_RECORD_TABLE(CreateMetaCloudAccountInput, false,
                field<&CreateMetaCloudAccountInput::display_name>("displayName"),
                field<&CreateMetaCloudAccountInput::waba_id>("wabaId"),
                field<&CreateMetaCloudAccountInput::phone_number_id>("phoneNumberId"),
                field<&CreateMetaCloudAccountInput::access_token>("accessToken", kSecret))

LP_RECORD_TABLE(CreateMessagingAccountInput, false,
                field<&CreateMessagingAccountInput::display_name>("displayName"),
                field<&CreateMessagingAccountInput::transport_type>("transportType"))

LP_RECORD_TABLE(RemoveMessagingAccountInput, false,
                field<&RemoveMessagingAccountInput::account_id>("accountId"),
                field<&RemoveMessagingAccountInput::confirmed>("confirmed"))

// `activeAccountId` may be absent or null: both mean no active account.
LP_RECORD_TABLE(SaveAccountContextInput, false,
                field<&SaveAccountContextInput::active_account_id>("activeAccountId"),
                field<&SaveAccountContextInput::account_scope>("accountScope"))

}  // namespace lumapost

namespace lumapost {

void write_json(json::JsonWriter& w, const TransportCapabilities& capabilities);
void write_json(json::JsonWriter& w, const MetaCloudAccountSettings& settings);
void write_json(json::JsonWriter& w, const MessagingAccount& account);
void write_json(json::JsonWriter& w, const AccountConnectionEvent& event);
void write_json(json::JsonWriter& w, const AccountDiagnostics& diagnostics);
void write_json(json::JsonWriter& w, const SendingHealthAssessment& assessment);
void write_json(json::JsonWriter& w, const AccountContext& context);

}  // namespace lumapost
