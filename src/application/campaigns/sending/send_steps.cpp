/*
 * Holds the SQLite statements and steps for sending one campaign recipient, each run on a
 * connection whose lock the caller holds. A send reads the next pending recipient together with
 * its current suppression, consent and policy. `send_time_exclusion` then decides whether to
 * exclude it or to commit a 'sending' recipient with a 'started' attempt before the transport
 * call. The transport's answer, or its failure code, is then written back onto that recipient and
 * attempt, with a checkpoint that renews the job's lease. `begin_recipient_attempt_after` folds
 * one recipient's answer into the next recipient's attempt transaction, and falls back to storing
 * the answer alone.
 */
#include "application/campaigns/sending/send_steps.h"

#include <array>

#include "application/campaigns/send_job.h"
#include "domain/ids.h"
#include "infrastructure/database/durable_sync.h"
#include "infrastructure/json/json_writer.h"
#include "infrastructure/testing/crash_points.h"

namespace lumapost::campaigns {
namespace {

static constexpr char kJobRequestsSql[] = "SELECT pause_requested, cancel_requested FROM jobs WHERE id = ?";
// The send-time facts come with the row, so that one statement serves the read and the check.
static constexpr char kNextPendingSql[] =
    "SELECT r.id, r.destination_normalized, r.contact_id, r.rendered_body, r.resolved_variables_json, "
    "EXISTS(SELECT 1 FROM suppression_entries s WHERE s.account_id = ?2 "
    "AND s.normalized_destination = r.destination_normalized AND s.removed_at IS NULL), "
    "CASE WHEN r.contact_id IS NULL THEN 'unknown' ELSE coalesce((SELECT k.consent_state FROM contacts k "
    "WHERE k.id = r.contact_id AND k.deleted_at IS NULL), 'opted_out') END, "
    "(SELECT c.unknown_consent_policy FROM campaigns c WHERE c.id = ?1) "
    "FROM campaign_recipients r WHERE r.campaign_id = ?1 AND r.status = 'pending' ORDER BY r.id LIMIT 1";
static constexpr char kExcludeSql[] =
    "UPDATE campaign_recipients SET status = 'excluded', last_error_code = ?, final_checked_at = ? WHERE id = ?";
// The raised count comes back with the update, so the attempt costs one statement on the row.
static constexpr char kMarkSendingSql[] =
    "UPDATE campaign_recipients SET status = 'sending', attempt_count = attempt_count + 1, final_checked_at = ? "
    "WHERE id = ? AND status = 'pending' RETURNING attempt_count";
static constexpr char kInsertAttemptSql[] =
    "INSERT INTO campaign_attempts (id, recipient_id, idempotency_key, attempt_number, outcome, attempted_at) "
    "VALUES (?, ?, ?, ?, 'started', ?)";
// `sent_at` is set only for 'acknowledged', and `last_error_code` holds TRANSPORT_AMBIGUOUS only
// for 'ambiguous'. For an acknowledgement the code is cleared to NULL.
static constexpr char kResultRecipientSql[] =
    "UPDATE campaign_recipients SET status = ?1, transport_external_id = ?2, "
    "sent_at = CASE WHEN ?1 = 'acknowledged' THEN ?3 ELSE NULL END, "
    "last_error_code = CASE WHEN ?1 = 'ambiguous' THEN 'TRANSPORT_AMBIGUOUS' ELSE NULL END WHERE id = ?4";
static constexpr char kResultAttemptSql[] =
    "UPDATE campaign_attempts SET outcome = ?1, "
    "error_code = CASE WHEN ?1 = 'ambiguous' THEN 'TRANSPORT_AMBIGUOUS' ELSE NULL END WHERE id = ?2";
// The three retryable codes put the recipient back to 'pending' so a later run picks it again, and
// its raised `attempt_count` gives the next attempt a new key. Any other code leaves it 'failed'.
static constexpr char kFailureRecipientSql[] =
    "UPDATE campaign_recipients SET status = CASE WHEN ?1 IN ('AUTHENTICATION_REQUIRED', 'TRANSPORT_UNAVAILABLE', "
    "'RATE_LIMITED') THEN 'pending' ELSE 'failed' END, last_error_code = ?1 WHERE id = ?2";
static constexpr char kFailureAttemptSql[] = "UPDATE campaign_attempts SET outcome = 'failed', error_code = ? WHERE id = ?";
// Counts every status other than 'pending' (excluded, sending, acknowledged, ambiguous, failed),
// reaching the recipients through the campaign that owns the job.
static constexpr char kSettledCountSql[] =
    "SELECT count(*) FROM campaign_recipients r JOIN campaigns c ON c.id = r.campaign_id "
    "WHERE c.job_id = ? AND r.status <> 'pending'";
// ?3 is used for both the heartbeat and `updated_at`, so both carry the same instant.
static constexpr char kCheckpointSql[] =
    "UPDATE jobs SET progress_current = ?1, progress_message_key = ?2, last_heartbeat_at = ?3, lease_until = ?4, "
    "updated_at = ?3 WHERE id = ?5";
static constexpr char kGuardPauseSql[] = "UPDATE campaigns SET status = 'paused', updated_at = ? WHERE id = ?";
static constexpr char kGuardEventSql[] =
    "INSERT INTO campaign_events (id, campaign_id, event_type, summary_json, occurred_at) "
    "VALUES (?, ?, 'campaign.guard_paused', ?, ?)";

// Each checkpoint pushes the lease this far ahead: with now = 1,000,000 ms, `lease_until` becomes
// 1,060,000.
constexpr std::int64_t kLeaseMs = 60'000;

constexpr std::array<std::string_view, 11> kPermanentCodes = {
    "HARD_FAILURE",
    "DESTINATION_INVALID",
    "DESTINATION_NOT_REGISTERED",
    "META_RESPONSE_INVALID",
    "META_RESPONSE_TOO_LARGE",
    "META_RESPONSE_MISSING_MEDIA_ID",
    "META_RESPONSE_MISSING_MESSAGE_ID",
    "META_MESSAGE_UNDELIVERABLE",
    "META_RECIPIENT_NOT_ALLOWED",
    "META_SERVICE_WINDOW_CLOSED",
    "META_MEDIA_TYPE_OR_SIZE_UNSUPPORTED",
};

// Runs one UPDATE of the two-statement writes whose errors the caller drops.
template <typename Bind>
Status run_update(db::Connection& db, const char* sql, Bind bind) {
  LP_TRY(auto statement, db.prepare_cached(sql));
  bind(*statement);
  return statement->run();
}

}  // namespace

// A missing job row gives both requests false rather than an error, so the runner keeps sending.
Result<JobRequests> read_job_requests(db::Connection& db, std::string_view job_id) {
  LP_TRY(auto row, db.prepare_cached(kJobRequestsSql));
  row->bind(1, job_id);
  LP_TRY(bool found, row->step());
  if (!found) return JobRequests{};
  return JobRequests{row->column_int64(0) != 0, row->column_int64(1) != 0};
}

Result<std::optional<PendingRecipient>> read_next_pending_recipient(db::Connection& db, std::string_view campaign_id,
                                                                    std::string_view account_id) {
  // ?1 is the campaign and ?2 the account; the SQL uses ?1 both for the recipients and for the
  // policy subquery.
  LP_TRY(auto row, db.prepare_cached(kNextPendingSql));
  row->bind(1, campaign_id).bind(2, account_id);
  LP_TRY(bool found, row->step());
  // No row means nothing is pending any more.
  if (!found) return std::nullopt;
  PendingRecipient recipient;
  LP_TRY(recipient.id, row->strict_text(0));
  LP_TRY(recipient.destination, row->strict_text(1));
  LP_TRY(recipient.contact_id, row->strict_optional_text(2));
  LP_TRY(auto body, row->strict_optional_text(3));
  // A NULL body becomes "" and NULL variables become "{}", so later steps never see a missing
  // value.
  recipient.rendered_body = body.value_or("");
  LP_TRY(auto variables, row->strict_optional_text(4));
  recipient.resolved_variables_json = variables.value_or("{}");
  recipient.suppressed = row->column_int64(5) != 0;
  LP_TRY(recipient.consent, row->strict_text(6));
  // NULL only when the campaign row is gone, because the scalar subquery then finds nothing.
  LP_TRY(recipient.unknown_consent_policy, row->strict_optional_text(7));
  return recipient;
}

Result<std::optional<std::string>> send_time_exclusion(const PendingRecipient& recipient) {
  // A missing policy is checked first and is an error, not an exclusion. After that, suppression
  // wins over consent: a suppressed, opted-out recipient yields "suppressed".
  if (!recipient.unknown_consent_policy) return fail(AppError::not_found());
  if (recipient.suppressed) return std::string("suppressed");
  if (recipient.consent == "opted_out") return std::string("opted_out");
  // Unknown consent passes only under the policy "warn"; any other policy string excludes.
  if (recipient.consent == "unknown" && *recipient.unknown_consent_policy != "warn") {
    return std::string("unknown_consent");
  }
  return std::nullopt;
}

Status exclude_recipient_at_send(db::Connection& db, const Clock& clock, std::string_view recipient_id,
                                 std::string_view reason_code, JobProgress progress) {
  const std::int64_t now = clock.now_ms();
  LP_TRY(auto tx, db::Transaction::begin(db, db::TransactionMode::kImmediate));
  LP_TRY_STATUS(run_update(db, kExcludeSql, [&](db::Statement& s) {
    s.bind(1, reason_code).bind(2, now).bind(3, recipient_id);
  }));
  // The checkpoint runs inside this transaction, so the progress commits with the exclusion,
  // though its own error is dropped.
  checkpoint_campaign_progress(db, clock, progress);
  return tx.commit();
}

namespace {

// The recipient 'sending' with its attempt count raised and a 'started' attempt. REQUIRES an open
// transaction.
Result<RecipientAttempt> write_recipient_attempt(db::Connection& db, const Clock& clock,
                                                 std::string_view recipient_id) {
  const std::int64_t now = clock.now_ms();
  std::int64_t attempt_number = 0;
  {
    LP_TRY(auto mark, db.prepare_cached(kMarkSendingSql));
    mark->bind(1, now).bind(2, recipient_id);
    LP_TRY(const bool marked, mark->step());
    // RETURNING yields a row only when the guarded update matched, so no row means the recipient
    // had already left 'pending'.
    if (!marked) return fail(AppError::conflict("campaign recipient is no longer pending"));
    // The raised count is the attempt number: a recipient with `attempt_count` 2 is marked 3, and
    // its key and attempt row carry 3.
    LP_TRY(attempt_number, mark->strict_int64(0));
    LP_TRY_STATUS(mark->run());  // to the end, so the update is complete before the insert
  }
  RecipientAttempt attempt{new_uuid_v7(clock), campaign_attempt_idempotency_key(recipient_id, attempt_number)};
  LP_TRY(auto insert, db.prepare_cached(kInsertAttemptSql));
  insert->bind(1, attempt.id).bind(2, recipient_id).bind(3, attempt.idempotency_key).bind(4, attempt_number);
  insert->bind(5, now);
  LP_TRY_STATUS(insert->run());
  return attempt;
}

// The answer on the recipient and the attempt, and the progress when given. REQUIRES an open
// transaction.
Status write_send_result(db::Connection& db, const Clock& clock, const SendResult& result) {
  // An unconfirmed send is stored as 'ambiguous', never as a failure, because it may have gone
  // out.
  const std::string_view status = result.unconfirmed ? "ambiguous" : "acknowledged";
  const std::int64_t now = clock.now_ms();
  LP_TRY_STATUS(run_update(db, kResultRecipientSql, [&](db::Statement& s) {
    s.bind(1, status).bind(2, result.external_id).bind(3, now).bind(4, result.recipient_id);
  }));
  LP_TRY_STATUS(run_update(db, kResultAttemptSql,
                           [&](db::Statement& s) { s.bind(1, status).bind(2, result.attempt_id); }));
  // The checkpoint shares the caller's transaction.
  if (result.progress) checkpoint_campaign_progress(db, clock, *result.progress);
  return {};
}

}  // namespace

Result<RecipientAttempt> begin_recipient_attempt(db::Connection& db, const Clock& clock,
                                                 std::string_view recipient_id) {
  // Declared before the transaction, so it is still in scope when the commit runs.
  LP_TRY(auto durable, db::DurableSync::raise(db));
  LP_TRY(auto tx, db::Transaction::begin(db, db::TransactionMode::kImmediate));
  LP_TRY(auto attempt, write_recipient_attempt(db, clock, recipient_id));
  LP_TRY_STATUS(tx.commit());
  // Passed only once the attempt is committed, so a crash here leaves a 'sending' recipient with a
  // 'started' attempt.
  pass_crash_point(kCrashAfterAttemptCommit);
  return attempt;
}

AttemptAfterAnswer begin_recipient_attempt_after(db::Connection& db, const Clock& clock, std::string_view recipient_id,
                                                 const SendResult& previous) {
  // LP_TRY returns from the lambda, not from the function. Any failure therefore reaches the
  // fallback below instead of leaving.
  auto attempt = [&]() -> Result<RecipientAttempt> {
    LP_TRY(auto durable, db::DurableSync::raise(db));
    LP_TRY(auto tx, db::Transaction::begin(db, db::TransactionMode::kImmediate));
    LP_TRY_STATUS(write_send_result(db, clock, previous));
    LP_TRY(auto written, write_recipient_attempt(db, clock, recipient_id));
    LP_TRY_STATUS(tx.commit());
    return written;
  }();
  if (attempt) {
    pass_crash_point(kCrashAfterAttemptCommit);
    // On success the answer's Status is empty, because the answer was committed with the attempt.
    return {std::move(attempt), {}};
  }
  // Rolled back with the attempt, the answer is stored on its own, as if it had never waited; the
  // attempt is not tried again.
  Status answer = record_send_result(db, clock, previous);
  return {std::move(attempt), std::move(answer)};
}

Status record_send_result(db::Connection& db, const Clock& clock, const SendResult& result) {
  LP_TRY(auto tx, db::Transaction::begin(db, db::TransactionMode::kImmediate));
  LP_TRY_STATUS(write_send_result(db, clock, result));
  return tx.commit();
}

Status record_send_result(db::Connection& db, const Clock& clock, std::string_view recipient_id,
                          std::string_view attempt_id, bool unconfirmed, const std::optional<std::string>& external_id,
                          std::optional<JobProgress> progress) {
  // Copies the views into the owned strings of `SendResult`.
  return record_send_result(db, clock,
                            SendResult{std::string(recipient_id), std::string(attempt_id), unconfirmed, external_id,
                                       progress});
}

void record_send_failure(db::Connection& db, std::string_view recipient_id, std::string_view attempt_id,
                         std::string_view error_code) {
  // Two statements, no transaction: a failed second one still leaves the recipient settled.
  (void)run_update(db, kFailureRecipientSql, [&](db::Statement& s) { s.bind(1, error_code).bind(2, recipient_id); });
  (void)run_update(db, kFailureAttemptSql, [&](db::Statement& s) { s.bind(1, error_code).bind(2, attempt_id); });
}

Result<std::int64_t> count_settled_recipients(db::Connection& db, std::string_view job_id) {
  LP_TRY(auto row, db.prepare_cached(kSettledCountSql));
  row->bind(1, job_id);
  // `count(*)` always yields one row; `step_row` fails if stepping does.
  LP_TRY_STATUS(row->step_row());
  const std::int64_t settled = row->column_int64(0);
  return settled;
}

void checkpoint_campaign_progress(db::Connection& db, const Clock& clock, JobProgress progress) {
  const std::int64_t now = clock.now_ms();
  (void)run_update(db, kCheckpointSql, [&](db::Statement& s) {
    // Every checkpoint is also a heartbeat and renews the lease from now.
    s.bind(1, progress.settled).bind(2, kProgressMessageKey).bind(3, now).bind(4, now + kLeaseMs).bind(5, progress.job_id);
  });
}

void guard_pause_campaign(db::Connection& db, const Clock& clock, std::string_view campaign_id,
                          std::string_view reason_code) {
  const std::int64_t now = clock.now_ms();
  json::JsonWriter summary;
  summary.begin_object().key("code").value(reason_code).end_object();
  const std::string summary_json = std::move(summary).take();
  // The event id comes from the same clock as the timestamps.
  const std::string event_id = new_uuid_v7(clock);
  (void)run_update(db, kGuardPauseSql, [&](db::Statement& s) { s.bind(1, now).bind(2, campaign_id); });
  (void)run_update(db, kGuardEventSql, [&](db::Statement& s) {
    s.bind(1, event_id).bind(2, campaign_id).bind(3, summary_json).bind(4, now);
  });
}

bool is_permanent_recipient_failure(std::string_view code) {
  // Checked as a prefix, so every code that starts with META_REQUEST_REJECTED is permanent,
  // whatever follows.
  if (code.starts_with("META_REQUEST_REJECTED")) return true;
  // The other codes must match an entry exactly: "hard_failure" in lower case is not permanent.
  for (const std::string_view permanent : kPermanentCodes) {
    if (code == permanent) return true;
  }
  return false;
}

}  // namespace lumapost::campaigns
