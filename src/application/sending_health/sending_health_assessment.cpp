// Reading one account's sending-health inputs: all queries in one hold of the database lock.
#include "application/app_state.h"
#include "application/sending_health/internal/health_queries.h"
#include "application/sending_health/sending_health.h"
#include "infrastructure/database/row_reads.h"
#include "infrastructure/text/text_rules.h"

namespace lumapost {
namespace {

// Milliseconds per hour: a settings window of 24 hours becomes 86,400,000 ms before it is
// subtracted from the current time.
constexpr std::int64_t kHourMs = 3'600'000;
// The list assessment covers at most this many accounts; the value is bound into kLiveIdsSql at
// run time.
constexpr std::int64_t kListLimit = 20;

// Only live accounts of workspace 'local' match, so an archived account or one from another
// workspace reads as not found.
constexpr std::string_view kAccountSql =
    "SELECT connection_state, last_error_code FROM messaging_accounts "
    "WHERE id = ? AND workspace_id = 'local' AND archived_at IS NULL";

// The column order matches the member order of SendingHealthSettings, which the aggregate
// initialiser in read_inputs relies on.
constexpr std::string_view kSettingsSql =
    "SELECT window_hours, minimum_attempts, warning_failure_rate_percent, trigger_failure_rate_percent, "
    "failure_action, auth_expiry_action FROM account_sending_health_settings WHERE account_id = ?";

// A destination's latest record: greatest recorded_at, then greatest id.
constexpr std::string_view kUnknownConsentSql =
    "SELECT count(*) FROM consent_records r WHERE r.account_id = ?1 AND r.state = 'unknown' AND NOT EXISTS ("
    "SELECT 1 FROM consent_records n WHERE n.account_id = r.account_id "
    "AND n.normalized_destination = r.normalized_destination "
    "AND (n.recorded_at > r.recorded_at OR (n.recorded_at = r.recorded_at AND n.id > r.id)))";

// Counts the jobs of the account's non-archived campaigns by status. coalesce makes an account
// with no campaigns read 0 instead of NULL.
constexpr std::string_view kQueueSql =
    "SELECT coalesce(sum(j.status = 'pending'), 0), coalesce(sum(j.status = 'running'), 0), "
    "coalesce(sum(j.status = 'paused'), 0) FROM campaigns c JOIN jobs j ON j.id = c.job_id "
    "WHERE c.account_id = ?1 AND c.archived_at IS NULL";

// Ordering by created_at and then id keeps the order stable when two accounts share a creation
// time.
constexpr std::string_view kLiveIdsSql =
    "SELECT id FROM messaging_accounts WHERE workspace_id = 'local' AND archived_at IS NULL "
    "ORDER BY created_at, id LIMIT ?";

// Holds everything read during the single lock hold, so the verdict can be built after the lock is
// released.
struct AccountInputs {
  std::string connection_state;
  std::optional<std::string> last_error_code;
  SendingHealthSettings settings;
  SendingHealthMetrics metrics;
};

// Prepares a one-row aggregate query, binds the account id as ?1 and, only when `since` is given,
// the window start as ?2, then steps to its row.
Result<db::Statement> windowed(db::Connection& c, std::string_view sql, std::string_view id,
                               std::optional<std::int64_t> since) {
  LP_TRY(auto s, c.prepare(sql));
  s.bind(1, id);
  if (since) s.bind(2, *since);
  LP_TRY_STATUS(s.step_row());
  return s;
}

Result<AccountInputs> read_inputs(db::Connection& c, std::string_view id, std::int64_t now) {
  AccountInputs in;
  // An account outside the live set ends the read here with read_found's error, and no other query
  // runs.
  LP_TRY_STATUS(db::read_found(c, kAccountSql, {id}, in.connection_state, in.last_error_code));
  {
    LP_TRY(auto s, c.prepare(kSettingsSql));
    s.bind(1, id);
    // Without a settings row the struct defaults stay in force: 24 hours, 10 attempts, 10 % and 25
    // %, with "pause" for both actions.
    LP_TRY(const bool row, s.step());
    if (row) {
      in.settings = SendingHealthSettings{s.column_int64(0), s.column_int64(1), s.column_int64(2),
                                          s.column_int64(3), s.column_text(4),  s.column_text(5)};
    }
  }
  // For example, now = 100,000,000 with window_hours 24 gives since = 13,600,000. The queries
  // compare with >=, so the window start is inclusive.
  const std::int64_t since = now - in.settings.window_hours * kHourMs;
  auto& m = in.metrics;
  {
    LP_TRY(auto s, windowed(c, sending_health_internal::kAttemptsSql, id, since));
    m.attempts = s.column_int64(0);
    m.failures = s.column_int64(1);
    m.ambiguous = s.column_int64(2);
  }
  {
    LP_TRY(auto s, windowed(c, sending_health_internal::kRepliesSql, id, since));
    m.replies = s.column_int64(0);
  }
  {
    LP_TRY(auto s, windowed(c, sending_health_internal::kOptOutsSql, id, since));
    m.opt_outs = s.column_int64(0);
  }
  {
    // The unknown-consent and queue counts ignore the window, so nothing is bound to ?2.
    LP_TRY(auto s, windowed(c, kUnknownConsentSql, id, std::nullopt));
    m.unknown_consent = s.column_int64(0);
  }
  {
    LP_TRY(auto s, windowed(c, kQueueSql, id, std::nullopt));
    m.queue_pending = s.column_int64(0);
    m.queue_running = s.column_int64(1);
    m.queue_paused = s.column_int64(2);
  }
  // The rate is derived from the counts just read. For example, 3 failed and 1 ambiguous out of 12
  // attempts gives 33.33.
  m.failure_rate_percent = sending_health_failure_rate(m.attempts, m.failures, m.ambiguous);
  return in;
}

}  // namespace

Result<SendingHealthAssessment> assess_account_sending_health(AppState& state, std::string_view account_id) {
  // An id that is blank after Unicode trimming, or longer than 128 code points (not bytes), is
  // rejected before the database is touched.
  if (trim_unicode(account_id).empty() || count_code_points(account_id) > 128) {
    return fail(AppError::validation("account id is invalid"));
  }
  // The time is read once, so the window start and assessed_at agree.
  const std::int64_t now = state.clock->now_ms();
  AccountInputs in;
  {
    // The lock is released at the end of this block, before the verdict is built.
    auto db = state.db->lock();
    LP_TRY(in, read_inputs(*db, account_id, now));
  }
  // Any one of these three signs counts as expired authentication and feeds auth_expiry_action
  // into the verdict.
  const bool expired = in.connection_state == "expired" || in.connection_state == "awaiting_authentication" ||
                       in.last_error_code == "AUTHENTICATION_REQUIRED";
  return build_sending_health_assessment(account_id, now, std::move(in.settings), std::move(in.metrics), expired);
}

Result<std::vector<SendingHealthAssessment>> list_account_sending_health_assessments(AppState& state) {
  std::vector<std::string> ids;
  {
    // The ids are collected and the lock is released first, because assess_account_sending_health
    // takes the lock itself and the lock is not re-entrant.
    auto db = state.db->lock();
    LP_TRY(auto s, db->prepare(kLiveIdsSql));
    s.bind(1, kListLimit);
    while (true) {
      LP_TRY(const bool row, s.step());
      if (!row) break;
      ids.push_back(s.column_text(0));
    }
  }
  std::vector<SendingHealthAssessment> out;
  out.reserve(ids.size());
  for (const auto& id : ids) {
    // Each account is assessed under its own lock hold, so the list is not one snapshot. The first
    // error discards the assessments already made.
    LP_TRY(auto assessment, assess_account_sending_health(state, id));
    out.push_back(std::move(assessment));
  }
  return out;
}

}  // namespace lumapost
