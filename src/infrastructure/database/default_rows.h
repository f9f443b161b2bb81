// The rows every feature expects to exist: the workspace "local", the default preferences, the
// consent settings, the built-in lead sources, the default pipeline and its stages, the owner
// profile, the privacy settings and the retention policies.
//
// Every statement runs on its own and yields to an existing row, so writing them again on each
// opening only fills what is missing and never overwrites a user's change.
// Thread-safety: the caller has exclusive use of the connection.
#pragma once

#include <cstdint>
#include <string_view>

#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::db {

inline constexpr std::string_view kDefaultPreferencesJson =
    R"({"locale":"en","theme":"system","currency":"MYR","notifications":false,"unknownConsentPolicy":"exclude",)"
    R"("dateFormat":"system","attachmentDownloadPolicy":"manual","launchAtStartup":false,"closeBehavior":"tray"})";

[[nodiscard]] Status write_default_rows(Connection& connection, std::int64_t now_ms);

// The privacy settings row and the three retention policies of the workspace "local".
[[nodiscard]] Status seed_privacy_defaults(Connection& connection, std::int64_t now_ms);

}  // namespace lumapost::db
