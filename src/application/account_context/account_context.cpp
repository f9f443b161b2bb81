/*
 * Reads and writes the local workspace's account context: which messaging account is active, and
 * whether the inbox shows that account or all accounts. load_account_context repairs what it
 * reads. It keeps a stored account only while that account is unarchived, otherwise falls back to
 * the oldest live account, and stores the result when it differs. save_workspace_account_context
 * checks its input and requires a live active account whenever any exists. It then writes the
 * context and an audit event in one transaction. Both functions hold the database lock for all of
 * their work.
 */
#include "application/account_context/account_context.h"

#include <nlohmann/json.hpp>

#include "application/app_state.h"
#include "application/audit/audit_log.h"
#include "domain/ids.h"
#include "infrastructure/database/row_writes.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost {
namespace {

// At most one row exists, because workspace_id is the upsert's conflict key.
constexpr std::string_view kStoredSql =
    "SELECT active_account_id, inbox_scope FROM workspace_account_context WHERE workspace_id = 'local'";
// The oldest unarchived account, with ties broken by id, so repeated reads pick the same one.
constexpr std::string_view kFirstLiveSql =
    "SELECT id FROM messaging_accounts WHERE workspace_id = 'local' AND archived_at IS NULL "
    "ORDER BY created_at, id LIMIT 1";
constexpr std::string_view kIsLiveSql =
    "SELECT count(*) FROM messaging_accounts WHERE id = ? AND workspace_id = 'local' AND archived_at IS NULL";
constexpr std::string_view kUpsertSql =
    "INSERT INTO workspace_account_context (workspace_id, active_account_id, inbox_scope, updated_at) "
    "VALUES ('local', ?, ?, ?) ON CONFLICT (workspace_id) DO UPDATE SET "
    "active_account_id = excluded.active_account_id, inbox_scope = excluded.inbox_scope, "
    "updated_at = excluded.updated_at";

struct StoredContext {
  std::optional<std::string> active_account_id;
  std::string scope;
};

Result<std::optional<StoredContext>> read_stored(db::Connection& c) {
  LP_TRY(auto s, c.prepare(kStoredSql));
  LP_TRY(const bool row, s.step());
  if (!row) return std::optional<StoredContext>{};
  return std::optional<StoredContext>{StoredContext{s.column_optional_text(0), s.column_text(1)}};
}

Result<std::optional<std::string>> first_live_account(db::Connection& c) {
  LP_TRY(auto s, c.prepare(kFirstLiveSql));
  LP_TRY(const bool row, s.step());
  if (!row) return std::optional<std::string>{};
  return std::optional<std::string>{s.column_text(0)};
}

Result<bool> is_live_account(db::Connection& c, std::string_view id) {
  LP_TRY(auto s, c.prepare(kIsLiveSql));
  s.bind(1, id);
  LP_TRY_STATUS(s.step_row());
  // count(*) always gives one row; any count above zero means the account exists and is
  // unarchived.
  return s.column_int64(0) > 0;
}

Status upsert_context(db::Connection& c, const AccountContext& context, std::int64_t now) {
  return db::run_bound(c, kUpsertSql, context.active_account_id, context.account_scope, now);
}

}  // namespace

Result<AccountContext> load_account_context(AppState& state) {
  const std::int64_t now = state.clock->now_ms();
  auto db = state.db->lock();
  LP_TRY(const auto stored, read_stored(*db));
  LP_TRY(const auto first, first_live_account(*db));
  bool stored_live = false;
  if (stored && stored->active_account_id) {
    LP_TRY(stored_live, is_live_account(*db, *stored->active_account_id));
  }
  // Any stored scope other than "all", or no stored row at all, reads as "active".
  const std::string stored_scope = stored && stored->scope == "all" ? "all" : "active";
  AccountContext resolved;
  // Example: the stored account is archived, another account is live, and the stored scope is
  // "all". Then stored_live is false, first is set and stored exists, so the result is {first,
  // "all"}. With no live account, no account is active and the scope is forced to "all".
  if (stored_live) {
    resolved = {stored->active_account_id, stored_scope};
  } else if (!first) {
    resolved = {std::nullopt, "all"};
  } else if (!stored) {
    resolved = {first, "active"};
  } else {
    resolved = {first, stored_scope};
  }
  // A read that needs no repair writes nothing. A stored scope other than "active" or "all"
  // differs from the resolved one and is rewritten.
  if (!stored || resolved.active_account_id != stored->active_account_id || resolved.account_scope != stored->scope) {
    // Storing the resolved context only spares the next read the same work: full storage must
    // not turn this read (the start-up snapshot's) into a failure.
    auto stored_now = upsert_context(*db, resolved, now);
    if (!stored_now && stored_now.error().kind() != ErrorKind::kDatabaseFull) return fail(stored_now.error());
  }
  return resolved;
}

Result<AccountContext> save_workspace_account_context(AppState& state, const SaveAccountContextInput& input) {
  // The scope must match exactly, with no trimming or case folding.
  if (input.account_scope != "active" && input.account_scope != "all") {
    return fail(AppError::validation("invalid account scope"));
  }
  std::optional<std::string> active;
  if (input.active_account_id) {
    // An id that is blank or only whitespace counts as no account.
    const auto trimmed = trim_unicode(*input.active_account_id);
    if (!trimmed.empty()) active = std::string(trimmed);
  }
  AccountContext saved{active, input.account_scope};
  auto db = state.db->lock();
  LP_TRY(const auto any, first_live_account(*db));
  // With no live accounts, a missing account is accepted, which matches what load resolves to.
  if (any && !active) return fail(AppError::validation("an active account is required"));
  if (active) {
    LP_TRY(const bool live, is_live_account(*db, *active));
    // An unknown or archived account reports not-found, not a validation error.
    if (!live) return fail(AppError::not_found());
  }
  const std::int64_t now = state.clock->now_ms();
  // The upsert and the audit event share one transaction, committed only after both succeed.
  LP_TRY(auto tx, db::Transaction::begin(*db));
  LP_TRY_STATUS(upsert_context(*db, saved, now));
  // The audit summary records only the scope, not the account id.
  const std::string summary = nlohmann::ordered_json{{"accountScope", saved.account_scope}}.dump();
  LP_TRY_STATUS(record_audit_event(*db, *state.clock,
                                   AuditEvent{.event_type = "account_context.changed",
                                              .entity_type = "workspace",
                                              .entity_id = "local",
                                              .occurred_at = now,
                                              .summary_json = summary}));
  LP_TRY_STATUS(tx.commit());
  return saved;
}

}  // namespace lumapost
