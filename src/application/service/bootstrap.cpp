#include "application/service/bootstrap.h"

#include "app/app_state.h"
#include "application/account_context/account_context.h"
#include "application/accounts/account_json.h"
#include "application/accounts/account_registry.h"
#include "application/preferences/preferences_json.h"
#include "application/preferences/preferences_service.h"
#include "application/recovery/recovery.h"

namespace lumapost {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::int64_t kRecentFailureWindowMs = 86'400'000;

Result<std::int64_t> read_count(db::Connection& c, std::string_view sql, std::optional<std::int64_t> param) {
  LP_TRY(auto statement, c.prepare(sql));
  if (param) statement.bind(1, *param);
  LP_TRY_STATUS(statement.step_row());
  return statement.column_int64(0);
}

std::optional<std::string> optional_text(const Json& account, const char* key) {
  const auto it = account.find(key);
  if (it == account.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

ActiveAccountSummary summarise(const Json& account) {
  ActiveAccountSummary s;
  s.id = optional_text(account, "id");
  s.display_name = optional_text(account, "displayName").value_or("");
  s.identity_display = optional_text(account, "identityDisplay");
  s.connection_state = optional_text(account, "connectionState").value_or("");
  s.transport_type = optional_text(account, "transportType").value_or("");
  const auto caps = account.find("capabilities");
  s.supports_text = caps != account.end() && caps->is_object() && caps->value("supportsText", false);
  return s;
}

ActiveAccountSummary active_account(const Json& context, const std::vector<Json>& accounts) {
  const auto active = context.find("activeAccountId");
  if (active == context.end() || !active->is_string()) return {};
  for (const Json& account : accounts) {
    const auto id = account.find("id");
    if (id != account.end() && *id == *active) return summarise(account);
  }
  return {};
}

// The stored record read by the preferences loader, so missing members show their defaults.
Result<Json> stored_preferences(db::Connection& c) {
  LP_TRY(const Preferences preferences, load_preferences(c));
  return Json::parse(preferences_json(preferences));
}

Json nullable(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

}  // namespace

const BootstrapSources& default_bootstrap_sources() {
  static const BootstrapSources kSources{
      [](AppState& state) -> Result<std::vector<Json>> {
        LP_TRY(const auto accounts, query_messaging_accounts(state));
        std::vector<Json> listed;
        for (const auto& account : accounts) listed.push_back(messaging_account_json(account));
        return listed;
      },
      [](AppState& state) -> Result<Json> {
        LP_TRY(const auto context, load_account_context(state));
        return account_context_json(context);
      },
      stored_preferences,
  };
  return kSources;
}

Result<BootstrapSnapshot> build_bootstrap_snapshot(AppState& state, const BootstrapSources& sources) {
  BootstrapSnapshot snapshot;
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
    snapshot.account = active_account(snapshot.account_context, snapshot.accounts);
    snapshot.database = snapshot.recovery.database;
  }
  return snapshot;
}

Json bootstrap_snapshot_json(const BootstrapSnapshot& s) {
  const ActiveAccountSummary& a = s.account;
  Json accounts = Json::array();
  for (const Json& account : s.accounts) accounts.push_back(account);
  return {
      {"workspaceName", s.workspace_name},
      {"preferences", s.preferences},
      {"counts",
       {{"contacts", s.counts.contacts},
        {"activeCampaigns", s.counts.active_campaigns},
        {"recentFailures", s.counts.recent_failures}}},
      {"account",
       {{"id", nullable(a.id)},
        {"displayName", a.display_name},
        {"identityDisplay", nullable(a.identity_display)},
        {"connectionState", a.connection_state},
        {"transportType", a.transport_type},
        {"supportsText", a.supports_text}}},
      {"accountContext", s.account_context},
      {"accounts", std::move(accounts)},
      {"platform",
       {{"systemTray", true},
        {"launchAtStartup", true},
        {"backgroundLongRunningJobs", true},
        {"localNotifications", true},
        {"fileSystemExport", true},
        {"shareSheet", false},
        {"biometricAuth", false},
        {"messagingTransportReceiveBackground", false},
        {"windowCloseBehavior", true}}},
      {"database", nlohmann::ordered_json::parse(database_health_json(s.database))},
      {"recovery", integrity_run_json(s.recovery)},
  };
}

}  // namespace lumapost
