// What a note or a timeline belongs to: a contact of workspace 'local', named by an id that is
// used exactly as sent. Shared by note creation and the timeline so both refuse the same input.
//
// Thread-safety: `check_timeline_scope` is pure; `ensure_contact_exists` uses the caller's
// connection under the caller's database lock.
#pragma once

#include <string>
#include <string_view>

#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::timeline {

inline constexpr const char* kInvalidScope = "invalid timeline scope";

// Validation kInvalidScope unless `entity_type` is exactly "contact" (case-sensitive, untrimmed)
// and `entity_id` is not empty once Unicode white space is trimmed at both ends.
[[nodiscard]] Status check_timeline_scope(std::string_view entity_type, std::string_view entity_id);

// The id of the contact whose id equals `contact_id` byte for byte, in any lifecycle state
// (active, archived, trash); NotFound when there is none.
[[nodiscard]] Result<std::string> ensure_contact_exists(db::Connection& db, const std::string& contact_id);

}  // namespace lumapost::timeline
