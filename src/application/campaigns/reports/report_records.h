// The read-only views of campaigns once they exist: the list page, the report summary and the
// report of one campaign. Plain values; every instant is milliseconds since the Unix epoch, UTC.
//
// Thread-safety: plain values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application/campaigns/campaign_summary.h"
#include "application/page.h"

namespace lumapost::campaigns {

// One page of a campaign list; `page` and `page_size` are the query's, `total` counts every match.
template <typename T>
using CampaignPage = Page<T>;

// `list_campaigns`: `account_id` absent means every account.
struct CampaignQuery {
  std::int64_t page = 0;
  std::int64_t page_size = 0;
  std::optional<std::string> account_id;
};

// `list_campaign_reports`: `account_id` absent means every account.
struct CampaignReportQuery {
  std::int64_t page = 0;
  std::int64_t page_size = 0;
  std::optional<std::string> account_id;
};

// `get_campaign_report`: one page of the campaign's recipients.
struct CampaignReportDetailQuery {
  std::string campaign_id;
  std::int64_t page = 0;
  std::int64_t page_size = 0;
};

// How many of a campaign's recipients carry `code` as their last error code now.
struct ErrorCodeCount {
  std::string code;
  std::int64_t count = 0;

  bool operator==(const ErrorCodeCount&) const = default;
};

struct CampaignReportSummary {
  CampaignSummary campaign;
  std::string report_kind;  // "occasion" for a campaign of an occasion run, else "campaign"
  std::optional<std::string> occasion_rule_name;
  // Recipients by status; `excluded_at_send` are the send-time exclusions only.
  std::int64_t pending = 0;
  std::int64_t sending = 0;
  std::int64_t acknowledged = 0;
  std::int64_t failed = 0;
  std::int64_t ambiguous = 0;
  std::int64_t excluded_at_send = 0;
  std::int64_t attempted = 0;  // attempts over all runs and retries
  std::int64_t run_count = 0;  // finished runs
  std::optional<std::int64_t> started_at;
  std::optional<std::int64_t> completed_at;
  std::optional<std::string> meta_template_name;
  std::optional<std::string> meta_template_language;
  std::vector<ErrorCodeCount> errors;  // the 25 most frequent codes, ties by code

  bool operator==(const CampaignReportSummary&) const = default;
};

// One finished run.
struct CampaignRunReport {
  std::int64_t run_number = 0;
  std::string status;  // completed, failed or cancelled
  std::optional<std::int64_t> scheduled_at;
  std::optional<std::int64_t> started_at;
  std::int64_t completed_at = 0;
  std::int64_t total_recipients = 0;
  std::int64_t acknowledged = 0;
  std::int64_t failed = 0;
  std::int64_t ambiguous = 0;
  std::int64_t excluded = 0;

  bool operator==(const CampaignRunReport&) const = default;
};

// One snapshot recipient as the report shows it.
struct ReportRecipient {
  std::string id;
  std::string display_name;  // may be empty
  std::string destination;   // the snapshot's international number
  std::string consent;       // consent frozen with the snapshot
  std::string status;
  std::int64_t attempt_count = 0;
  std::optional<std::string> last_error_code;
  std::optional<std::int64_t> sent_at;

  bool operator==(const ReportRecipient&) const = default;
};

struct CampaignReportDetail {
  CampaignReportSummary summary;
  std::vector<ReportRecipient> recipients;
  std::int64_t recipient_total = 0;  // every snapshot row of the campaign
  std::int64_t page = 0;
  std::int64_t page_size = 0;
  std::vector<CampaignRunReport> runs;  // the last 24 finished runs, newest first
};

}  // namespace lumapost::campaigns
