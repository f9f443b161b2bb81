// The variant report of one stored campaign: per variant, how many snapshot recipients it was
// assigned and what became of them, with one page of the recipients that carry a variant.
// Reads only; writes nothing.
//
// Thread-safety: takes the database lock itself and holds it across all four reads, so the
// counts, the total and the page come from one state of the snapshot.
// REQUIRES: the calling thread does not hold `state.db`'s lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/app_error.h"

namespace lumapost {
struct AppState;
}

namespace lumapost::campaigns {

inline constexpr std::int64_t kMaxVariantReportPageSize = 100;
inline constexpr char kInvalidVariantReportQuery[] = "invalid variant report query";

struct VariantReportQuery {
  std::string campaign_id;  // must not be blank; looked up untrimmed
  std::int64_t page = 0;
  std::int64_t page_size = 0;
};

// One variant with the counts of its assigned recipients (0 each when it has none).
struct VariantReportRow {
  std::string id;
  std::string name;
  std::int64_t allocation = 0;
  std::optional<std::string> segment_id;
  std::optional<std::string> segment_name;
  std::int64_t assigned = 0;      // every status
  std::int64_t attempted = 0;     // attempt_count > 0
  std::int64_t acknowledged = 0;
  std::int64_t failed = 0;
  std::int64_t unconfirmed = 0;   // status 'ambiguous'
  std::int64_t replies = 0;       // replied_at set
  std::int64_t opt_outs = 0;      // opted_out_at set

  bool operator==(const VariantReportRow&) const = default;
};

struct VariantRecipientRow {
  std::string id;
  std::string display_name;
  std::string destination;
  std::string variant_id;
  std::string variant_name;
  std::string status;
  bool attempted = false;
  bool replied = false;
  bool opted_out = false;

  bool operator==(const VariantRecipientRow&) const = default;
};

struct CampaignVariantReport {
  std::string campaign_id;  // the query's, echoed
  std::string campaign_name;
  std::string variant_mode;
  std::vector<VariantReportRow> variants;         // by sort order, then id
  std::vector<VariantRecipientRow> recipients;    // by id
  std::int64_t recipient_total = 0;               // recipients that carry a variant
  std::int64_t page = 0;
  std::int64_t page_size = 0;
};

// Validation kInvalidVariantReportQuery for a blank id, `page` < 1 or `page_size` outside
// 1..100, before any reading. NotFound, without detail, for no such campaign in workspace
// 'local' or an archived one. A page past the end has no recipients and the full counts.
[[nodiscard]] Result<CampaignVariantReport> load_campaign_variant_report(AppState& state,
                                                                        const VariantReportQuery& query);

}  // namespace lumapost::campaigns
