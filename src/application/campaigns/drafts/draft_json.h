// The JSON forms of the draft's nested records: their field tables (read from a command
// argument with `json::decode_value`, or from stored text), and their writers.
//
// Reading: an object by exact key, unknown keys skipped; an array by position, trailing
// defaulted fields may be left off; a default stands in for a missing key, never for null
// (only optional texts and `monthDay` take null). Nothing is trimmed or checked.
//   CampaignFilters         7 fields, all defaulted
//   PastedRecipientInput    3 fields, all defaulted; `variables` an object of strings
//   CampaignSourceInput     `sourceType` required, `entityId` required in an array (may be null)
//   CampaignVariantInput    all required but `segmentId`; an array needs all 5
//   CampaignRecurrenceInput 4 fields, all defaulted
//
// Writing: compact, members in declared order, every member present (absent optional texts
// and month day as null).
//
// Thread-safety: immutable tables and pure functions.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <type_traits>

#include "application/campaigns/drafts/draft_records.h"
#include "infrastructure/json/decode.h"
#include "infrastructure/json/json_writer.h"

namespace lumapost::campaigns {

const json::RecordTable<CampaignFilters>& record_table(std::type_identity<CampaignFilters>);
const json::RecordTable<PastedRecipientInput>& record_table(std::type_identity<PastedRecipientInput>);
const json::RecordTable<CampaignSourceInput>& record_table(std::type_identity<CampaignSourceInput>);
const json::RecordTable<CampaignVariantInput>& record_table(std::type_identity<CampaignVariantInput>);
const json::RecordTable<CampaignRecurrenceInput>& record_table(std::type_identity<CampaignRecurrenceInput>);

void write_json(json::JsonWriter& w, const CampaignFilters& filters);
void write_json(json::JsonWriter& w, const PastedRecipientInput& recipient);
void write_json(json::JsonWriter& w, const CampaignSourceInput& source);
void write_json(json::JsonWriter& w, const CampaignVariantInput& variant);
void write_json(json::JsonWriter& w, const CampaignRecurrenceInput& recurrence);

// The stored source definition (`campaign_recipient_sources.source_definition_json`), appended.
void serialize_campaign_source_input(const CampaignSourceInput& source, std::string& out);
void serialize_pasted_recipient_input(const PastedRecipientInput& recipient, std::string& out);

// Reads a stored source definition: a repeated key fails, except inside `variables` where the
// last value wins, and only JSON white space may follow the object. The reader's message on
// failure.
[[nodiscard]] std::expected<CampaignSourceInput, std::string> parse_campaign_source_definition(std::string_view text);

}  // namespace lumapost::campaigns
