// The start-up snapshot: everything the UI frame needs before it can draw, read in one call
// (`bootstrap_app`). It only reads.
//
// Thread-safety: runs on the command's thread; takes and releases the database lock itself.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "application/recovery/integrity_run.h"
#include "domain/app_error.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost {

struct AppState;

struct WorkspaceCounts {
  std::int64_t contacts = 0;
  std::int64_t active_campaigns = 0;
  std::int64_t recent_failures = 0;  // failed recipients sent in the last 24 hours
};

// The active sending account, or the fixed "no account" values.
struct ActiveAccountSummary {
  std::optional<std::string> id;
  std::string display_name;
  std::optional<std::string> identity_display;
  std::string connection_state = "not_configured";
  std::string transport_type = "unconfigured";
  bool supports_text = false;
};

struct BootstrapSnapshot {
  std::string workspace_name;
  nlohmann::ordered_json preferences;
  WorkspaceCounts counts;
  ActiveAccountSummary account;
  nlohmann::ordered_json account_context;  // {"activeAccountId","accountScope"}
  std::vector<nlohmann::ordered_json> accounts;
  DatabaseHealth database;
  IntegrityRun recovery;
};

// What other features provide: the live accounts (query_messaging_accounts), the stored account
// context (load_account_context) and the preferences (load_preferences).
struct BootstrapSources {
  std::function<Result<std::vector<nlohmann::ordered_json>>(AppState&)> query_messaging_accounts;
  std::function<Result<nlohmann::ordered_json>(AppState&)> load_account_context;
  // Called with the database lock held.
  std::function<Result<nlohmann::ordered_json>(db::Connection&)> load_preferences;
};
const BootstrapSources& default_bootstrap_sources();

// Errors: Internal "startup integrity report is unavailable" when start-up recorded no run; the
// database kinds (a missing workspace row is Database); the sources' own errors.
[[nodiscard]] Result<BootstrapSnapshot> build_bootstrap_snapshot(
    AppState& state, const BootstrapSources& sources = default_bootstrap_sources());

// {"workspaceName","preferences","counts","account","accountContext","accounts","platform",
//  "database","recovery"}, in that order, with the desktop program's fixed platform values.
nlohmann::ordered_json bootstrap_snapshot_json(const BootstrapSnapshot& snapshot);

}  // namespace lumapost
