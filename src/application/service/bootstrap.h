// The start-up snapshot: everything the UI frame needs before it can draw, read in one call
// (`bootstrap_app`). It only reads. Written as {"workspaceName","preferences","counts","account",
// "accountContext","accounts","platform","database","recovery"} by commands/core/core_json.h,
// with the desktop program's fixed platform values.
//
// Thread-safety: runs on the command's thread; takes and releases the database lock itself.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "application/account_context/account_context.h"
#include "application/accounts/account_records.h"
#include "application/preferences/preferences.h"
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
  Preferences preferences;
  WorkspaceCounts counts;
  ActiveAccountSummary account;
  AccountContext account_context;
  std::vector<MessagingAccount> accounts;
  DatabaseHealth database;
  IntegrityRun recovery;
};

// What other features provide: the live accounts (query_messaging_accounts), the stored account
// context (load_account_context) and the preferences (load_preferences).
struct BootstrapSources {
  std::function<Result<std::vector<MessagingAccount>>(AppState&)> query_messaging_accounts;
  std::function<Result<AccountContext>(AppState&)> load_account_context;
  // Called with the database lock held.
  std::function<Result<Preferences>(db::Connection&)> load_preferences;
};
const BootstrapSources& default_bootstrap_sources();

// Errors: Internal "startup integrity report is unavailable" when start-up recorded no run; the
// database kinds (a missing workspace row is Database); the sources' own errors.
[[nodiscard]] Result<BootstrapSnapshot> build_bootstrap_snapshot(
    AppState& state, const BootstrapSources& sources = default_bootstrap_sources());

}  // namespace lumapost
