// Result writers of the campaign reports and the variant report, members in the order their
// records declare them, every member present (null for an absent value).
//
// Thread-safety: stateless.
#pragma once

#include "application/campaigns/reports/report_records.h"
#include "application/campaigns/reports/variant_report.h"
#include "commands/common/page.h"
#include "commands/common/result_writer.h"

namespace lumapost::campaigns {

void write_json(json::JsonWriter& w, const ErrorCodeCount& e);
void write_json(json::JsonWriter& w, const CampaignReportSummary& s);
void write_json(json::JsonWriter& w, const CampaignRunReport& r);
void write_json(json::JsonWriter& w, const ReportRecipient& r);
void write_json(json::JsonWriter& w, const CampaignReportDetail& d);
void write_json(json::JsonWriter& w, const VariantReportRow& v);
void write_json(json::JsonWriter& w, const VariantRecipientRow& r);
void write_json(json::JsonWriter& w, const CampaignVariantReport& r);

}  // namespace lumapost::campaigns
