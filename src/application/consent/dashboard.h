// The consent page's one read: the workspace policy, the seven-count summary, one page of the
// consent history (all accounts, newest first) and one page of the suppression list, with the
// totals of both lists. One page number and size serve both lists.
//
// Thread-safety: takes `database`'s lock itself for all its reads (no transaction: every writer
// takes the same lock, so the counts and pages agree) and must be called without it.
#pragma once

#include "application/consent/records.h"
#include "domain/app_error.h"
#include "infrastructure/database/database.h"

namespace lumapost::consent {

inline constexpr const char* kConsentPageInvalid = "invalid consent page";
inline constexpr std::uint32_t kMaxConsentPageSize = 100;

// Validation kConsentPageInvalid for page 0 or a page size outside 1 to 100, before any lock.
// Lifted suppressions appear (after every active one) and count in `total_suppressions` only when
// `include_removed`; the summary ignores the flag. A page past the end gives empty lists with the
// right totals. A missing settings row is a Database error.
[[nodiscard]] Result<ConsentDashboard> load_consent_dashboard(Database& database, const ConsentDashboardQuery& query);

}  // namespace lumapost::consent
