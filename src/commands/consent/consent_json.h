// Argument records of the consent and suppression commands: the field tables of the consent
// module's own inputs, in the module's namespace so decoding finds them by argument lookup.
//
// Texts decode exactly as sent (the operations check them); optional members may be absent or
// null. Each input may be sent as an array of all its members in order, except that the dashboard
// query may stop after `pageSize` (`includeRemoved` then stays false); `includeRemoved` itself
// may be absent but never null.
//
// Writing the results: `ConsentRecord`, `SuppressionEntry`, `ConsentSettings`, `ConsentSummary`
// and `ConsentDashboard`, each with every key present in the order the module declares them.
//
// Thread-safety: the tables are immutable; decoding and writing are stateless.
#pragma once

#include <type_traits>

#include "application/consent/records.h"
#include "commands/common/result_writer.h"
#include "infrastructure/json/decode.h"

namespace lumapost::consent {

const json::RecordTable<RecordConsentInput>& record_table(std::type_identity<RecordConsentInput>);
const json::RecordTable<SuppressDestinationInput>& record_table(std::type_identity<SuppressDestinationInput>);
const json::RecordTable<ReverseSuppressionInput>& record_table(std::type_identity<ReverseSuppressionInput>);
const json::RecordTable<SaveConsentSettingsInput>& record_table(std::type_identity<SaveConsentSettingsInput>);
const json::RecordTable<ConsentDashboardQuery>& record_table(std::type_identity<ConsentDashboardQuery>);

void write_json(json::JsonWriter& w, const ConsentRecord& r);
void write_json(json::JsonWriter& w, const SuppressionEntry& e);
void write_json(json::JsonWriter& w, const ConsentSettings& s);
void write_json(json::JsonWriter& w, const ConsentSummary& s);
void write_json(json::JsonWriter& w, const ConsentDashboard& d);

}  // namespace lumapost::consent

namespace lumapost {

using consent::ConsentDashboardQuery;
using consent::RecordConsentInput;
using consent::ReverseSuppressionInput;
using consent::SaveConsentSettingsInput;
using consent::SuppressDestinationInput;

}  // namespace lumapost
