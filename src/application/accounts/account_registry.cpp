/*
 * Reads and writes the workspace's live messaging accounts in SQLite. The list query joins each
 * account to its capability flags and optional Meta settings, and read_account_row turns a row
 * into a record, adding adapter availability from the registered transport. Lookups, diagnostics
 * and registration build on that list. The writers taking a db::Connection run inside the caller's
 * lock and transaction, as registration runs its five writes. The capability and credential-status
 * transport calls run with the database unlocked.
 */
#include "application/accounts/account_registry.h"

#include "application/app_state.h"
#include "application/audit/audit_log.h"
#include "domain/ids.h"
#include "domain/messaging/messaging_transport.h"
#include "domain/messaging/transport_registry.h"
#include "infrastructure/database/row_writes.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost {
namespace {

// Column positions are the indices read_account_row reads, 0 to 18. The inner join drops an
// account with no capabilities row, and the left join leaves columns 16 to 18 null for accounts
// without Meta settings. Ordering by id after created_at keeps the order fixed when two accounts
// share a creation time.
constexpr std::string_view kListSql =
    "SELECT a.id, a.display_name, a.transport_type, a.identity_display, a.connection_state, a.last_connected_at, "
    "a.last_error_code, c.supports_text, c.supports_images, c.supports_video, c.supports_documents, "
    "c.supports_voice, c.supports_groups, c.supports_background_receive, c.supports_read_actions, "
    "c.supports_profile_lookup, mc.waba_id, mc.phone_number_id, mc.graph_api_version "
    "FROM messaging_accounts a JOIN account_capabilities c ON c.account_id = a.id "
    "LEFT JOIN meta_cloud_accounts mc ON mc.account_id = a.id "
    "WHERE a.workspace_id = 'local' AND a.archived_at IS NULL ORDER BY a.created_at, a.id";

// Ties on occurred_at fall back to id descending, so which 20 events are chosen, and their order,
// is deterministic.
constexpr std::string_view kEventsSql =
    "SELECT state, error_code, occurred_at FROM account_connection_events WHERE account_id = ? "
    "ORDER BY occurred_at DESC, id DESC LIMIT 20";

// Workspace and initial state are literals, so every account created here starts 'not_configured';
// created_at and updated_at receive the same now.
constexpr std::string_view kInsertAccountSql =
    "INSERT INTO messaging_accounts (id, workspace_id, display_name, transport_type, connection_state, created_at, "
    "updated_at) VALUES (?, 'local', ?, ?, 'not_configured', ?, ?)";

// Twelve placeholders in order: id, nine flags (groups before background receive), snapshot, time;
// supports_reactions is always the literal 0. On conflict every column is replaced, so a refresh
// overwrites the whole snapshot.
constexpr std::string_view kUpsertCapabilitiesSql =
    "INSERT INTO account_capabilities (account_id, supports_text, supports_images, supports_video, "
    "supports_documents, supports_voice, supports_reactions, supports_groups, supports_background_receive, "
    "supports_read_actions, supports_profile_lookup, snapshot_json, updated_at) "
    "VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?) ON CONFLICT (account_id) DO UPDATE SET "
    "supports_text = excluded.supports_text, supports_images = excluded.supports_images, "
    "supports_video = excluded.supports_video, supports_documents = excluded.supports_documents, "
    "supports_voice = excluded.supports_voice, supports_reactions = excluded.supports_reactions, "
    "supports_groups = excluded.supports_groups, supports_background_receive = excluded.supports_background_receive, "
    "supports_read_actions = excluded.supports_read_actions, "
    "supports_profile_lookup = excluded.supports_profile_lookup, snapshot_json = excluded.snapshot_json, "
    "updated_at = excluded.updated_at";

constexpr std::string_view kInsertEventSql =
    "INSERT INTO account_connection_events (id, account_id, state, error_code, occurred_at) VALUES (?, ?, ?, ?, ?)";

constexpr std::string_view kInsertHealthSettingsSql =
    "INSERT INTO account_sending_health_settings (account_id, updated_at) VALUES (?, ?)";

// Archived accounts are excluded, so a removed account's phone number id no longer counts.
constexpr std::string_view kCountPhoneSql =
    "SELECT count(*) FROM meta_cloud_accounts mc JOIN messaging_accounts a ON a.id = mc.account_id "
    "WHERE a.workspace_id = 'local' AND a.archived_at IS NULL AND mc.phone_number_id = ?";

constexpr std::string_view kCountLiveSql =
    "SELECT count(*) FROM messaging_accounts WHERE workspace_id = 'local' AND archived_at IS NULL";

// Capability columns 7 to 15 map by position onto TransportCapabilities, column 12
// (supports_groups) onto group messages. adapter_available is computed at read time: false when no
// transport of this kind is registered or it reports itself unavailable.
MessagingAccount read_account_row(const db::Statement& s, const AppState& state) {
  MessagingAccount a;
  a.id = s.column_text(0);
  a.display_name = s.column_text(1);
  a.transport_type = s.column_text(2);
  a.identity_display = s.column_optional_text(3);
  a.connection_state = s.column_text(4);
  a.last_connected_at = s.column_optional_int64(5);
  a.last_error_code = s.column_optional_text(6);
  auto flag = [&](int column) { return s.column_int64(column) != 0; };
  a.capabilities = TransportCapabilities{flag(7),  flag(8),  flag(9),  flag(10), flag(11),
                                         flag(12), flag(13), flag(14), flag(15)};
  if (!s.is_null(16)) a.meta_cloud = MetaCloudAccountSettings{s.column_text(16), s.column_text(17), s.column_text(18)};
  const auto transport = transport_for_type(state.transports, a.transport_type);
  a.adapter_available = transport != nullptr && transport->is_available();
  return a;
}

// count(*) always yields exactly one row, so step_row is expected to find it; with no text nothing
// is bound, as for the live-account count.
Result<std::int64_t> count_with(db::Connection& c, std::string_view sql, std::optional<std::string_view> text) {
  LP_TRY(auto s, c.prepare(sql));
  if (text) s.bind(1, *text);
  LP_TRY_STATUS(s.step_row());
  return s.column_int64(0);
}

}  // namespace

Status check_account_id(std::string_view account_id) {
  // Length is in Unicode code points, not bytes, and the id is not trimmed: a single space passes,
  // the empty string fails.
  const auto length = count_code_points(account_id);
  if (length == 0 || length > 100) return fail(AppError::validation("invalid messaging account id"));
  return {};
}

Result<std::string> checked_display_name(std::string_view display_name) {
  // Trimming comes first, so "  Sales  " is kept as "Sales" (5 characters) and a name of only
  // spaces fails as empty.
  const auto trimmed = trim_unicode(display_name);
  const auto length = count_code_points(trimmed);
  if (length == 0 || length > 80) {
    return fail(AppError::validation("account display name must contain 1 to 80 characters"));
  }
  return std::string(trimmed);
}

Result<std::vector<MessagingAccount>> query_messaging_accounts(AppState& state) {
  auto db = state.db->lock();
  LP_TRY(auto s, db->prepare(kListSql));
  std::vector<MessagingAccount> accounts;
  while (true) {
    LP_TRY(const bool row, s.step());
    if (!row) break;
    accounts.push_back(read_account_row(s, state));
  }
  return accounts;
}

Result<MessagingAccount> find_messaging_account(AppState& state, std::string_view account_id) {
  // Scans the full live list rather than selecting by id, so it sees exactly the accounts the list
  // shows, computed adapter flag included; an archived or other-workspace id is NotFound.
  LP_TRY(auto accounts, query_messaging_accounts(state));
  for (auto& account : accounts) {
    if (account.id == account_id) return std::move(account);
  }
  return fail(AppError::not_found());
}

Result<std::shared_ptr<MessagingTransport>> transport_of_kind(AppState& state, std::string_view kind) {
  auto transport = transport_for_type(state.transports, kind);
  // A kind with no registered transport becomes TransportUnavailable with the fixed adapter text.
  if (!transport) return fail(AppError::transport_unavailable(std::string(kAdapterUnavailableText)));
  return transport;
}

Result<std::shared_ptr<MessagingTransport>> find_meta_cloud_transport(AppState& state) {
  return transport_of_kind(state, kMetaCloudTransportKind);
}

Result<AccountDiagnostics> load_account_diagnostics(AppState& state, std::string_view account_id) {
  LP_TRY_STATUS(check_account_id(account_id));
  AccountDiagnostics out;
  // find_messaging_account locks and releases the database itself, so the credential_status call
  // below runs with no lock held; the lock is taken again only for the events.
  LP_TRY(out.account, find_messaging_account(state, account_id));
  LP_TRY(const auto transport, transport_of_kind(state, out.account.transport_type));
  out.adapter = transport->credential_status(account_id);
  auto db = state.db->lock();
  LP_TRY(auto s, db->prepare(kEventsSql));
  s.bind(1, account_id);
  while (true) {
    LP_TRY(const bool row, s.step());
    if (!row) break;
    out.recent_events.push_back({s.column_text(0), s.column_optional_text(1), s.column_int64(2)});
  }
  return out;
}

Result<MessagingAccount> register_messaging_account(AppState& state, const CreateMessagingAccountInput& input) {
  LP_TRY(const auto name, checked_display_name(input.display_name));
  // Name and kind are checked before any lock, and the transport is asked for the new id's
  // capabilities here, outside the lock.
  LP_TRY(const auto transport, transport_of_kind(state, input.transport_type));
  const std::int64_t now = state.clock->now_ms();
  const std::string id = new_uuid_v7(*state.clock);
  const auto capabilities = transport->capabilities(id);
  {
    auto db = state.db->lock();
    // The count and the insert share one hold of the lock, so two registrations cannot both pass.
    LP_TRY(auto tx, db::Transaction::begin(*db));
    LP_TRY(const auto live, count_live_accounts(*db));
    // With 20 live accounts already, the 21st is refused as Conflict before anything is written.
    if (live >= kMaxLiveAccounts) return fail(AppError::conflict(std::string(kAccountLimitText)));
    // The account row goes first; the capabilities, health settings, 'not_configured' event and
    // audit row all carry its id.
    LP_TRY_STATUS(db::run_bound(*db, kInsertAccountSql, id, name, input.transport_type, now, now));
    LP_TRY_STATUS(upsert_account_capabilities(*db, id, capabilities, now));
    LP_TRY_STATUS(insert_default_sending_health_settings(*db, id, now));
    LP_TRY_STATUS(insert_account_connection_event(*db, id, "not_configured", std::nullopt, now));
    LP_TRY_STATUS(insert_account_audit_event(*db, *state.clock, "messaging_account.created", id, now));
    LP_TRY_STATUS(tx.commit());
  }
  // Reread after the lock is released, since find_messaging_account locks again; the answer is the
  // joined row the list would show, with adapter availability.
  return find_messaging_account(state, id);
}

Status refresh_account_capabilities(AppState& state, std::string_view account_id,
                                    const TransportCapabilities& capabilities) {
  const std::int64_t now = state.clock->now_ms();
  auto db = state.db->lock();
  return upsert_account_capabilities(*db, account_id, capabilities, now);
}

Status upsert_account_capabilities(db::Connection& c, std::string_view account_id,
                                   const TransportCapabilities& k, std::int64_t now) {
  // Arguments follow kUpsertCapabilitiesSql's placeholder order; snapshot_json stores the
  // serialized capabilities beside the individual flags.
  return db::run_bound(c, kUpsertCapabilitiesSql, account_id, k.supports_text, k.supports_images, k.supports_video,
                       k.supports_documents, k.supports_voice, k.supports_group_messages, k.supports_background_receive,
                       k.supports_read_actions, k.supports_profile_lookup, serialize_transport_capabilities(k), now);
}

Status insert_account_connection_event(db::Connection& c, std::string_view account_id, std::string_view state,
                                       std::optional<std::string_view> error_code, std::int64_t now) {
  // Each event gets a fresh UUIDv7 id; occurred_at is the caller's now, so events written in one
  // transaction share a time.
  return db::run_bound(c, kInsertEventSql, new_uuid_v7(), account_id, state, error_code, now);
}

Status insert_account_audit_event(db::Connection& c, const Clock& clock, std::string_view event_type,
                                  std::string_view account_id, std::int64_t now) {
  // Each account audit row names entity type 'messaging_account' and the account id; the remaining
  // AuditEvent members keep their default values.
  return record_audit_event(
      c, clock,
      AuditEvent{
          .event_type = event_type, .entity_type = "messaging_account", .entity_id = account_id, .occurred_at = now});
}

Status insert_default_sending_health_settings(db::Connection& c, std::string_view account_id, std::int64_t now) {
  return db::run_bound(c, kInsertHealthSettingsSql, account_id, now);
}

Result<std::int64_t> count_live_meta_phone_number(db::Connection& c, std::string_view phone_number_id) {
  return count_with(c, kCountPhoneSql, phone_number_id);
}

Result<std::int64_t> count_live_accounts(db::Connection& c) { return count_with(c, kCountLiveSql, std::nullopt); }

}  // namespace lumapost
