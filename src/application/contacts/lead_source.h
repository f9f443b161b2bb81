// The lead-source rule of contact create and update.
//
// Thread-safety: uses the caller's connection under the caller's database lock.
#pragma once

#include <optional>
#include <string>

#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::contacts {

inline constexpr const char* kManualLeadSourceId = "source-manual";

// Trims `requested`; absent or blank means "source-manual"; above 100 characters fails with
// Validation "invalid lead source". The source must exist in 'local' and be unarchived, or be
// `current_source_id` (the updated contact's own source, archived or not); otherwise Validation
// "lead source is unavailable". Returns the id to store.
[[nodiscard]] Result<std::string> resolve_contact_lead_source(db::Connection& db,
                                                              const std::optional<std::string>& requested,
                                                              const std::optional<std::string>& current_source_id);

}  // namespace lumapost::contacts
