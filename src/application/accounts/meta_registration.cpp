// Registration of a Meta Cloud account: validate, insert 'connecting', store the secret, check
// it with Graph, and either commit 'connected' or leave nothing behind.
#include "application/accounts/account_lifecycle.h"
#include "application/accounts/account_registry.h"
#include "application/accounts/internal/state_write.h"
#include "application/app_state.h"
#include "application/sending_health/sending_health.h"
#include "domain/ids.h"
#include "domain/messaging/messaging_transport.h"
#include "infrastructure/database/row_writes.h"
#include "infrastructure/meta_cloud/meta_text.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost {
namespace {

constexpr std::string_view kInsertAccountSql =
    "INSERT INTO messaging_accounts (id, workspace_id, display_name, transport_type, connection_state, created_at, "
    "updated_at) VALUES (?, 'local', ?, 'meta_cloud', 'connecting', ?, ?)";

constexpr std::string_view kInsertMetaSql =
    "INSERT INTO meta_cloud_accounts (account_id, waba_id, phone_number_id, graph_api_version, created_at, "
    "updated_at) VALUES (?, ?, ?, ?, ?, ?)";

constexpr std::string_view kDeleteAccountSql = "DELETE FROM messaging_accounts WHERE id = ?";

Status check_meta_input(const CreateMetaCloudAccountInput& input) {
  LP_TRY_STATUS(meta::check_meta_id(input.waba_id, "WABA"));
  LP_TRY_STATUS(meta::check_meta_id(input.phone_number_id, "phone-number"));
  const auto& token = input.access_token;
  if (token.size() < 20 || token.size() > 4096 || has_control_character(token)) {
    return fail(AppError::validation("the Meta access token has an invalid shape"));
  }
  return {};
}

Status insert_connecting_account(db::Connection& c, const std::string& id, const std::string& name,
                                 const CreateMetaCloudAccountInput& input,
                                 const TransportCapabilities& capabilities, std::int64_t now) {
  LP_TRY(auto tx, db::Transaction::begin(c));
  // Counted again here: another registration may have committed since the first count.
  LP_TRY(const auto live, count_live_accounts(c));
  if (live >= kMaxLiveAccounts) return fail(AppError::conflict(std::string(kAccountLimitText)));
  LP_TRY(const auto same_phone, count_live_meta_phone_number(c, input.phone_number_id));
  if (same_phone > 0) return fail(AppError::conflict("this Meta phone-number ID is already connected"));
  LP_TRY_STATUS(db::run_bound(c, kInsertAccountSql, id, name, now, now));
  LP_TRY_STATUS(
      db::run_bound(c, kInsertMetaSql, id, input.waba_id, input.phone_number_id, kMetaGraphApiVersion, now, now));
  LP_TRY_STATUS(upsert_account_capabilities(c, id, capabilities, now));
  LP_TRY_STATUS(insert_default_sending_health_settings(c, id, now));
  LP_TRY_STATUS(insert_account_connection_event(c, id, "connecting", std::nullopt, now));
  return tx.commit();
}

// Reads the new account's (absent) entry once, so a store that cannot be reached fails the
// registration before anything is written, instead of leaving an account whose secret can be
// neither saved nor deleted.
Status check_secure_store_reachable(MessagingTransport& transport, std::string_view id) {
  const auto status = transport.credential_status(id);
  if (status.detail_code == kCodeSecureStoreUnavailable) {
    return fail(AppError::transport_unavailable(std::string(kCodeSecureStoreUnavailable)));
  }
  return {};
}

// The connected state, its event and the registration's audit row commit together, so a
// registration is either wholly recorded or still 'connecting' (and reset at the next start).
Status commit_connected(AppState& state, const std::string& id, const ConnectionOutcome& outcome) {
  const std::int64_t now = state.clock->now_ms();
  std::optional<std::string_view> identity;
  if (outcome.identity_display) identity = *outcome.identity_display;
  auto db = state.db->lock();
  LP_TRY(auto tx, db::Transaction::begin(*db));
  LP_TRY_STATUS(accounts_internal::write_connection_state(*db, id, kStateConnected, std::nullopt, identity, now));
  LP_TRY_STATUS(insert_account_audit_event(*db, *state.clock, "messaging_account.meta_cloud_connected", id, now));
  return tx.commit();
}

// The registration's own error, or the roll-back's in its place when the roll-back fails.
AppError rolled_back(AppState& state, MessagingTransport& transport, const std::string& id, AppError own) {
  auto undone = roll_back_meta_account_registration(state, transport, id);
  return undone ? std::move(own) : std::move(undone).error();
}

}  // namespace

Status roll_back_meta_account_registration(AppState& state, MessagingTransport& transport,
                                           std::string_view account_id) {
  auto deleted = transport.delete_credentials(account_id);
  if (!deleted) {
    LP_TRY_STATUS(record_account_connection_state(state, account_id, "error", kCodeSecureStoreUnavailable,
                                                  std::nullopt));
    return deleted;
  }
  auto db = state.db->lock();
  return db::run_bound(*db, kDeleteAccountSql, account_id);
}

Result<MessagingAccount> register_meta_cloud_account(AppState& state, const CreateMetaCloudAccountInput& input) {
  LP_TRY(const auto name, checked_display_name(input.display_name));
  LP_TRY_STATUS(check_meta_input(input));
  {
    // An early answer before any Graph request; counted again when the account is inserted.
    auto db = state.db->lock();
    LP_TRY(const auto live, count_live_accounts(*db));
    if (live >= kMaxLiveAccounts) return fail(AppError::conflict(std::string(kAccountLimitText)));
  }
  LP_TRY(const auto transport, find_meta_cloud_transport(state));
  const std::string id = new_uuid_v7(*state.clock);
  const std::int64_t now = state.clock->now_ms();
  const auto capabilities = transport->capabilities(id);
  LP_TRY_STATUS(check_secure_store_reachable(*transport, id));
  {
    auto db = state.db->lock();
    LP_TRY_STATUS(insert_connecting_account(*db, id, name, input, capabilities, now));
  }
  // From here on the lock is free during every transport call.
  const MetaCloudCredentials credentials{input.waba_id, input.phone_number_id, std::string(kMetaGraphApiVersion),
                                         input.access_token};
  if (auto saved = transport->save_credentials(id, credentials); !saved) {
    return fail(rolled_back(state, *transport, id, std::move(saved).error()));
  }
  auto outcome = transport->connect(id);
  if (!outcome) return fail(rolled_back(state, *transport, id, std::move(outcome).error()));
  if (outcome->state != kStateConnected) {
    return fail(rolled_back(state, *transport, id,
                            AppError::internal("Meta credential validation returned an invalid state")));
  }
  LP_TRY_STATUS(commit_connected(state, id, *outcome));
  // The account is registered and connected now; a failing policy check must not report the
  // registration as failed. The campaigns it would pause are checked again before any send.
  ignore_error(enforce_account_sending_health(state, id), "the registration is committed; runners re-check");
  return find_messaging_account(state, id);
}

}  // namespace lumapost
