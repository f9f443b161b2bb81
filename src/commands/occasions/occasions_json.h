// Argument records and results of the occasion commands: the field tables of the occasions
// module's own inputs (in its namespace, so decoding finds them by argument lookup) and the
// writers of the rule in its editable and stored forms.
//
// SaveOccasionInput: id may be absent or null; audience and schedule may be absent (empty lists,
// the default schedule); every other member is required, and null is refused for them
// (description included: an empty text, never null). In OccasionAudienceInput and
// OccasionScheduleInput every member may be absent and keeps its default; startsOn and endsOn may
// also be null. The integers must be JSON integers. Each of the three is also read from an array
// of its members in declared order; the audience's and the schedule's may stop early. Unknown
// keys are ignored.
//
// Thread-safety: the tables are immutable; decoding and writing are stateless.
#pragma once

#include <limits>
#include <type_traits>

#include "application/occasions/candidates.h"
#include "application/occasions/occasion_preview.h"
#include "application/occasions/occasion_skips.h"
#include "application/occasions/occasion_test_send.h"
#include "application/occasions/records.h"
#include "application/occasions/rule_actions.h"
#include "application/occasions/rule_listing.h"
#include "application/occasions/run_history.h"
#include "commands/common/page.h"
#include "commands/common/record_table.h"
#include "commands/common/result_writer.h"

namespace lumapost::occasions {

// Both arrays may leave trailing members off. The three tables also write their records
// (occasions_json.cpp).
const json::RecordTable<OccasionAudienceInput>& record_table(std::type_identity<OccasionAudienceInput>);
const json::RecordTable<OccasionScheduleInput>& record_table(std::type_identity<OccasionScheduleInput>);
const json::RecordTable<SaveOccasionInput>& record_table(std::type_identity<SaveOccasionInput>);

LP_RECORD_TABLE(OccasionIdInput, false, field<&OccasionIdInput::id>("id"))

LP_RECORD_TABLE(OccasionQuery, false, field<&OccasionQuery::account_id>("accountId"),
                field<&OccasionQuery::search>("search"), field<&OccasionQuery::status>("status"),
                field<&OccasionQuery::occasion_type>("occasionType"),
                field<&OccasionQuery::include_archived>("includeArchived"), field<&OccasionQuery::page>("page"),
                field<&OccasionQuery::page_size>("pageSize"))

LP_RECORD_TABLE(OccasionPreviewInput, false, field<&OccasionPreviewInput::draft>("draft"),
                field<&OccasionPreviewInput::days>("days"))

LP_RECORD_TABLE(OccasionUpcomingQuery, false, field<&OccasionUpcomingQuery::account_id>("accountId"),
                field<&OccasionUpcomingQuery::days>("days"), field<&OccasionUpcomingQuery::page>("page"),
                field<&OccasionUpcomingQuery::page_size>("pageSize"))

LP_RECORD_TABLE(SkipOccasionInput, false, field<&SkipOccasionInput::rule_id>("ruleId"),
                field<&SkipOccasionInput::contact_id>("contactId"),
                field<&SkipOccasionInput::occurrence_key>("occurrenceKey"))

LP_RECORD_TABLE(OccasionRunQuery, false, field<&OccasionRunQuery::rule_id>("ruleId"),
                field<&OccasionRunQuery::account_id>("accountId"), field<&OccasionRunQuery::page>("page"),
                field<&OccasionRunQuery::page_size>("pageSize"))

LP_RECORD_TABLE(TestOccasionInput, false, field<&TestOccasionInput::draft>("draft"),
                field<&TestOccasionInput::contact_id>("contactId"), field<&TestOccasionInput::confirmed>("confirmed"))

LP_RECORD_TABLE(OccasionActionInput, false, field<&OccasionActionInput::id>("id"),
                field<&OccasionActionInput::action>("action"),
                field<&OccasionActionInput::confirmed>("confirmed", kDefaulted))

void write_json(json::JsonWriter& w, const OccasionAudienceInput& audience);
void write_json(json::JsonWriter& w, const OccasionScheduleInput& schedule);
void write_json(json::JsonWriter& w, const SaveOccasionInput& input);
void write_json(json::JsonWriter& w, const OccasionRule& rule);
void write_json(json::JsonWriter& w, const OccasionSummary& summary);
void write_json(json::JsonWriter& w, const OccasionRulePage& page);
void write_json(json::JsonWriter& w, const UpcomingOccasion& occasion);
void write_json(json::JsonWriter& w, const OccasionPreview& preview);
void write_json(json::JsonWriter& w, const OccasionRun& run);

}  // namespace lumapost::occasions

namespace lumapost {

using occasions::OccasionActionInput;
using occasions::OccasionIdInput;
using occasions::OccasionPreviewInput;
using occasions::OccasionUpcomingQuery;
using occasions::SkipOccasionInput;
using occasions::TestOccasionInput;
using occasions::OccasionQuery;
using occasions::OccasionRunQuery;
using occasions::SaveOccasionInput;

}  // namespace lumapost
