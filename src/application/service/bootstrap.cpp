/*
 * Builds the start-up snapshot in a fixed order. It reads the latest integrity run first, then the
 * accounts and the account context from the supplied sources, each of which locks on its own. The
 * workspace name, preferences and three counts are then read under one lock hold. The active
 * account is matched from the loaded list, and the database health is copied from the integrity
 * run rather than checked again. Any failing read ends the build with its error.
 */
#include "application/service/bootstrap.h"

#include "application/app_state.h"
#include "application/accounts/account_registry.h"
#include "application/preferences/preferences_service.h"
#include "application/recovery/recovery.h"

namespace lumapost {
namespace {

// Twenty-four hours in milliseconds, the window for recent failures.
constexpr std::int64_t kRecentFailureWindowMs = 86'400'000;

// Binds the optional parameter as ?1 when given, and expects the aggregate query to return exactly
// its one row.
Result<std::int64_t> read_count(db::Connection& c, std::string_view sql, std::optional<std::int64_t> param) {
  LP_TRY(auto statement, c.prepare(sql));
  if (param) statement.bind(1, *param);
  LP_TRY_STATUS(statement.step_row());
  return statement.column_int64(0);
}

ActiveAccountSummary summarise(const MessagingAccount& account) {
  return ActiveAccountSummary{account.id,
                              account.display_name,
                              account.identity_display,
                              account.connection_state,
                              account.transport_type,
                              account.capabilities.supports_text};
}

// An unset active id, or one not among the loaded accounts, gives the fixed "no account" defaults.
ActiveAccountSummary active_account(const AccountContext& context, const std::vector<MessagingAccount>& accounts) {
  if (!context.active_account_id) return {};
  for (const MessagingAccount& account : accounts) {
    if (account.id == *context.active_account_id) return summarise(account);
  }
  return {};
}

}  // namespace

const BootstrapSources& default_bootstrap_sources() {
  static const BootstrapSources kSources{
      [](AppState& state) { return query_messaging_accounts(state); },
      [](AppState& state) { return load_account_context(state); },
      // The stored record as the preferences loader reads it, so missing members show their defaults.
      [](db::Connection& c) { return load_preferences(c); },
  };
  return kSources;
}

Result<BootstrapSnapshot> build_bootstrap_snapshot(AppState& state, const BootstrapSources& sources) {
  BootstrapSnapshot snapshot;
  // When no run was recorded, the whole snapshot fails here, before anything else is read.
  LP_TRY(snapshot.recovery, load_latest_integrity_run(state));
  LP_TRY(snapshot.accounts, sources.query_messaging_accounts(state));
  LP_TRY(snapshot.account_context, sources.load_account_context(state));
  {
    // Name, preferences and counts are read together under one hold of the lock.
    auto db = state.db->lock();
    LP_TRY(auto name, db->prepare("SELECT name FROM workspaces WHERE id = 'local'"));
    LP_TRY_STATUS(name.step_row());
    snapshot.workspace_name = name.column_text(0);
    LP_TRY(snapshot.preferences, sources.load_preferences(*db));
    const std::int64_t now = state.clock->now_ms();
    LP_TRY(snapshot.counts.contacts,
           read_count(*db, "SELECT count(*) FROM contacts WHERE archived_at IS NULL AND deleted_at IS NULL",
                      std::nullopt));
    LP_TRY(snapshot.counts.active_campaigns,
           read_count(*db,
                      "SELECT count(*) FROM campaigns WHERE status IN ('scheduled','running','paused') AND "
                      "archived_at IS NULL",
                      std::nullopt));
    LP_TRY(snapshot.counts.recent_failures,
           read_count(*db,
                      "SELECT count(*) FROM campaign_recipients WHERE status = 'failed' AND coalesce(sent_at, 0) >= ?1",
                      now - kRecentFailureWindowMs));
    // Matched against the list loaded earlier, so this needs no further query.
    snapshot.account = active_account(snapshot.account_context, snapshot.accounts);
    // The database health comes from the recorded integrity run, not from a new check.
    snapshot.database = snapshot.recovery.database;
  }
  return snapshot;
}

}  // namespace lumapost
