// Readers of consent records and suppression entries in their returned shapes, with the account's
// and the contact's display names (the contact's is none once the contact no longer exists).
//
// Thread-safety: load_consent_record and load_suppression_entry take `database`'s lock for their
// one query and must be called without it; the read_* and page readers use the caller's
// connection under the caller's lock.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "application/consent/records.h"
#include "domain/app_error.h"
#include "infrastructure/database/database.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::consent {

// The record / entry `id`; NotFound when there is none.
[[nodiscard]] Result<ConsentRecord> load_consent_record(Database& database, std::string_view id);
[[nodiscard]] Result<SuppressionEntry> load_suppression_entry(Database& database, std::string_view id);
[[nodiscard]] Result<ConsentRecord> read_consent_record(db::Connection& db, std::string_view id);
[[nodiscard]] Result<SuppressionEntry> read_suppression_entry(db::Connection& db, std::string_view id);

// The history of every account, newest first, ties by the larger id first.
[[nodiscard]] Result<std::vector<ConsentRecord>> read_consent_record_page(db::Connection& db, std::int64_t limit,
                                                                          std::int64_t offset);

// The suppression list of every account: active entries first, then the most recently changed,
// ties by the larger id first. Lifted entries are left out unless `include_removed`.
[[nodiscard]] Result<std::vector<SuppressionEntry>> read_suppression_page(db::Connection& db, bool include_removed,
                                                                          std::int64_t limit, std::int64_t offset);

// The number of entries the page above draws from.
[[nodiscard]] Result<std::int64_t> count_suppressions(db::Connection& db, bool include_removed);

}  // namespace lumapost::consent
