// The one state-writing path, the live-row lookup of the transitions, and the start-up reset.
#include "application/accounts/account_lifecycle.h"
#include "application/accounts/account_registry.h"
#include "application/accounts/internal/state_write.h"
#include "application/app_state.h"
#include "application/sending_health/sending_health.h"
#include "infrastructure/database/row_reads.h"
#include "infrastructure/database/row_writes.h"

namespace lumapost {
namespace {

// The update touches only a live (unarchived) row. The new state is bound twice so that
// last_connected_at moves to now only on a change to 'connected'; a null identity keeps the stored
// display name through coalesce, while last_error_code is always overwritten, so a write with no
// error code clears the previous one.
constexpr std::string_view kUpdateStateSql =
    "UPDATE messaging_accounts SET connection_state = ?, identity_display = coalesce(?, identity_display), "
    "last_connected_at = CASE WHEN ? = 'connected' THEN ? ELSE last_connected_at END, last_error_code = ?, "
    "updated_at = ? WHERE id = ? AND archived_at IS NULL";

constexpr std::string_view kLoadRowSql =
    "SELECT id, transport_type, connection_state FROM messaging_accounts WHERE id = ? AND archived_at IS NULL";

// Finds accounts that a previous run left mid-attempt in 'connecting' or 'reconnecting'. They are
// ordered by id so that their resets and events are written in a stable order.
constexpr std::string_view kInterruptedSql =
    "SELECT id FROM messaging_accounts WHERE archived_at IS NULL AND connection_state IN ('connecting', "
    "'reconnecting') ORDER BY id";

constexpr std::string_view kResetSql =
    "UPDATE messaging_accounts SET connection_state = 'disconnected', last_error_code = ?, updated_at = ? "
    "WHERE id = ?";

}  // namespace

namespace accounts_internal {

Status write_connection_state(db::Connection& c, std::string_view account_id, std::string_view new_state,
                              std::optional<std::string_view> error_code, std::optional<std::string_view> identity,
                              std::int64_t now) {
  // The arguments follow the placeholders in order: state, identity, state again for the CASE, now
  // for last_connected_at, error code, now for updated_at, id. When no live row matches, the
  // failure returns here, so no event is appended for an unknown or archived account.
  LP_TRY_STATUS(db::change_found(c, kUpdateStateSql, new_state, identity, new_state, now, error_code, now, account_id));
  return insert_account_connection_event(c, account_id, new_state, error_code, now);
}

}  // namespace accounts_internal

Status record_account_connection_state(AppState& state, std::string_view account_id, std::string_view new_state,
                                       std::optional<std::string_view> error_code,
                                       std::optional<std::string_view> identity) {
  const std::int64_t now = state.clock->now_ms();
  {
    // The row update and its event share one transaction under the lock, so a failure leaves
    // neither of them.
    auto db = state.db->lock();
    LP_TRY(auto tx, db::Transaction::begin(*db));
    LP_TRY_STATUS(accounts_internal::write_connection_state(*db, account_id, new_state, error_code, identity, now));
    LP_TRY_STATUS(tx.commit());
  }
  // The lock is released above: the enforcement takes it again itself.
  LP_TRY(const auto assessment, enforce_account_sending_health(state, account_id));
  (void)assessment;
  // If the sending-health enforcement fails, its error is returned even though the new state is
  // already committed.
  return {};
}

Result<AccountConnectionRow> load_account_connection_row(AppState& state, std::string_view account_id) {
  auto db = state.db->lock();
  // Only a live row is read; the columns come back in the SELECT's order: id, transport type,
  // connection state.
  return db::query_found(*db, kLoadRowSql, {account_id}, [](const db::Statement& row) -> Result<AccountConnectionRow> {
    return AccountConnectionRow{row.column_text(0), row.column_text(1), row.column_text(2)};
  });
}

// Both the query and the resets run under one lock taken here, so the ids read stay current while
// they are reset.
Result<std::uint64_t> reset_interrupted_account_connections(AppState& state) {
  const std::int64_t now = state.clock->now_ms();
  auto db = state.db->lock();
  std::vector<std::string> ids;
  {
    // The statement's scope closes before the transaction begins, so all rows are read first and
    // written afterwards.
    LP_TRY(auto s, db->prepare(kInterruptedSql));
    while (true) {
      LP_TRY(const bool row, s.step());
      if (!row) break;
      ids.push_back(s.column_text(0));
    }
  }
  // When nothing was interrupted, no transaction is opened.
  if (ids.empty()) return 0;
  LP_TRY(auto tx, db::Transaction::begin(*db));
  for (const auto& id : ids) {
    LP_TRY_STATUS(db::run_bound(*db, kResetSql, kCodeInterrupted, now, id));
    LP_TRY_STATUS(insert_account_connection_event(*db, id, "disconnected", kCodeInterrupted, now));
  }
  LP_TRY_STATUS(tx.commit());
  // For example, two 'connecting' accounts and one 'reconnecting' account give three resets to
  // 'disconnected', each with an event carrying kCodeInterrupted, and the function returns 3.
  return ids.size();
}

}  // namespace lumapost
