// Connect, reconnect, disconnect and removal of existing accounts.
#include <algorithm>
#include <array>

#include "application/accounts/account_lifecycle.h"
#include "application/accounts/account_registry.h"
#include "application/app_state.h"
#include "domain/messaging/messaging_transport.h"
#include "infrastructure/database/row_writes.h"

namespace lumapost {
namespace {

enum class Transition { kConnect, kReconnect, kDisconnect };

struct TransitionRule {
  // There are four fixed slots, and shorter lists are padded with empty strings.
  std::array<std::string_view, 4> starting_states;  // empty entries unused
  std::optional<std::string_view> intermediate_state;
};

// Disconnect falls through to the final return: it may start only from 'connected' or
// 'awaiting_authentication' and records no intermediate state.
TransitionRule rule_for(Transition t) {
  switch (t) {
    case Transition::kConnect:
      return {{"not_configured", "disconnected", "error", "expired"}, "connecting"};
    case Transition::kReconnect:
      return {{"disconnected", "error", "expired", ""}, "reconnecting"};
    case Transition::kDisconnect:
      break;
  }
  return {{"connected", "awaiting_authentication", "", ""}, std::nullopt};
}

// Any kind not listed, for example a validation error, maps to "TRANSPORT_ERROR".
std::string_view failure_code(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::kTransportUnavailable:
      return "TRANSPORT_UNAVAILABLE";
    case ErrorKind::kAuthenticationRequired:
      return "AUTHENTICATION_REQUIRED";
    case ErrorKind::kNetwork:
      return "NETWORK_ERROR";
    case ErrorKind::kRateLimited:
      return "RATE_LIMITED";
    default:
      return "TRANSPORT_ERROR";
  }
}

// Only these three states are accepted from a transport. A reply such as 'connecting' is recorded
// as 'error' with kCodeInvalidTransportState instead.
bool is_reportable_state(std::string_view state) {
  return state == kStateConnected || state == kStateDisconnected || state == kStateAwaitingAuthentication;
}

// Turns the transport's answer or failure into a recorded state and the operation's result.
Result<MessagingAccount> record_transport_answer(AppState& state, MessagingTransport& transport,
                                                 std::string_view account_id,
                                                 const Result<ConnectionOutcome>& answer) {
  // A transport failure is stored as 'error' with a code from failure_code, for example
  // kRateLimited gives "RATE_LIMITED", and then the transport's own error is returned. If
  // recording the state fails, that error is returned instead.
  if (!answer) {
    LP_TRY_STATUS(record_account_connection_state(state, account_id, "error", failure_code(answer.error().kind()),
                                                  std::nullopt));
    return fail(answer.error());
  }
  if (!is_reportable_state(answer->state)) {
    LP_TRY_STATUS(
        record_account_connection_state(state, account_id, "error", kCodeInvalidTransportState, std::nullopt));
    return fail(AppError::internal("transport returned an invalid state"));
  }
  // The capabilities are read from the transport before anything is written, then stored after the
  // new state.
  const auto capabilities = transport.capabilities(account_id);
  std::optional<std::string_view> identity;
  if (answer->identity_display) identity = *answer->identity_display;
  LP_TRY_STATUS(record_account_connection_state(state, account_id, answer->state, std::nullopt, identity));
  LP_TRY_STATUS(refresh_account_capabilities(state, account_id, capabilities));
  // The account is read again so that the caller sees the rows just committed.
  return find_messaging_account(state, account_id);
}

Result<MessagingAccount> run_transition(AppState& state, std::string_view account_id, Transition transition) {
  LP_TRY_STATUS(check_account_id(account_id));
  LP_TRY(const auto row, load_account_connection_row(state, account_id));
  const auto rule = rule_for(transition);
  const auto& starts = rule.starting_states;
  // The empty check is needed because the padding slots are empty: without it, a stored empty
  // state would match a padding slot. For example, Connect on a 'connected' account fails with
  // "account cannot transition from connected".
  if (row.connection_state.empty() || std::find(starts.begin(), starts.end(), row.connection_state) == starts.end()) {
    return fail(AppError::conflict("account cannot transition from " + row.connection_state));
  }
  LP_TRY(const auto transport, transport_of_kind(state, row.transport_type));
  // The intermediate state is committed before the transport call. An interrupted attempt
  // therefore stays 'connecting' or 'reconnecting', which the start-up reset turns into
  // 'disconnected'.
  if (rule.intermediate_state) {
    LP_TRY_STATUS(
        record_account_connection_state(state, account_id, *rule.intermediate_state, std::nullopt, std::nullopt));
  }
  // No lock is held here: the transport call may take as long as its Graph requests.
  Result<ConnectionOutcome> answer = transition == Transition::kConnect     ? transport->connect(account_id)
                                     : transition == Transition::kReconnect ? transport->reconnect(account_id)
                                                                            : transport->disconnect(account_id);
  return record_transport_answer(state, *transport, account_id, answer);
}

// Archiving also forces 'disconnected' and only matches a row that is still live.
constexpr std::string_view kArchiveSql =
    "UPDATE messaging_accounts SET archived_at = ?, connection_state = 'disconnected', updated_at = ? "
    "WHERE id = ? AND archived_at IS NULL";

}  // namespace

Result<MessagingAccount> connect_account(AppState& state, std::string_view account_id) {
  return run_transition(state, account_id, Transition::kConnect);
}

Result<MessagingAccount> reconnect_account(AppState& state, std::string_view account_id) {
  return run_transition(state, account_id, Transition::kReconnect);
}

Result<MessagingAccount> disconnect_account(AppState& state, std::string_view account_id) {
  return run_transition(state, account_id, Transition::kDisconnect);
}

Status remove_account(AppState& state, std::string_view account_id, bool confirmed) {
  LP_TRY_STATUS(check_account_id(account_id));
  // Confirmation is checked before any database read.
  if (!confirmed) return fail(AppError::validation("account removal requires confirmation"));
  LP_TRY(const auto row, load_account_connection_row(state, account_id));
  // Only a connected or awaiting account is disconnected at the transport. If that call fails,
  // removal stops before anything is archived.
  if (row.connection_state == kStateConnected || row.connection_state == kStateAwaitingAuthentication) {
    LP_TRY(const auto transport, transport_of_kind(state, row.transport_type));
    LP_TRY(const auto answer, transport->disconnect(account_id));
    (void)answer;  // the account is archived below, so its last answer is not recorded
  }
  LP_TRY(const auto transport, transport_of_kind(state, row.transport_type));
  // An unreachable store must not trap the account: the user could never clear it otherwise.
  std::optional<std::string_view> left_secret;
  // A credential deletion that fails does not block removal; it is kept as the error code on the
  // 'removed' event.
  if (!transport->delete_credentials(account_id)) left_secret = kCodeSecureStoreUnavailable;
  const std::int64_t now = state.clock->now_ms();
  auto db = state.db->lock();
  LP_TRY(auto tx, db::Transaction::begin(*db));
  // The archive, the 'removed' event and the audit row commit together; if the row is no longer
  // live, the failure stops the writes here.
  LP_TRY_STATUS(db::change_found(*db, kArchiveSql, now, now, account_id));
  LP_TRY_STATUS(insert_account_connection_event(*db, account_id, "removed", left_secret, now));
  LP_TRY_STATUS(insert_account_audit_event(*db, *state.clock, "messaging_account.removed", account_id, now));
  return tx.commit();
}

}  // namespace lumapost
