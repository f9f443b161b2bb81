// Result writers of the campaign reports and the variant report, members in the order their
// records declare them, every member present (null for an absent value).
//
// Thread-safety: stateless.
#pragma once

#include <utility>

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

// The module's page as the shared reply `Page`.
template <typename T>
Page<T> to_page(CampaignPage<T> page) {
  return Page<T>{.data = std::move(page.data), .total = page.total, .page = page.page, .page_size = page.page_size};
}

}  // namespace lumapost::campaigns
