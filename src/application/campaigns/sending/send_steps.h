// The database steps of one campaign send: the send-time check, the attempt committed before the
// transport is called, the stored answer, the job checkpoint and the guard pause.
//
// An attempt row is committed durably before the message leaves, so that a crash or a power loss
// during the send leaves a 'sending' recipient with a 'started' attempt; the next run settles it
// as ambiguous and never sends it again.
//
// Thread-safety: REQUIRES the database lock held for the call; the runner takes it once for the
// reads and the attempt of a recipient (with the acceptance of the one before), and once more for
// an answer only when that answer ends the run or was not an acceptance; never across the
// transport call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/sqlite.h"

namespace lumapost::campaigns {

// The next recipient to send, as frozen in the snapshot, with what the send-time check needs as
// it stands now.
struct PendingRecipient {
  std::string id;
  std::string destination;
  std::optional<std::string> contact_id;
  std::string rendered_body;
  std::string resolved_variables_json;
  bool suppressed = false;  // an active suppression of the destination on the account
  // The contact's consent; "opted_out" for a contact in the trash or gone, "unknown" without one.
  std::string consent;
  std::optional<std::string> unknown_consent_policy;  // none when the campaign is gone
};

// The job's progress to write with a step: the running count of non-pending recipients.
struct JobProgress {
  std::string_view job_id;
  std::int64_t settled = 0;
};

struct RecipientAttempt {
  std::string id;
  std::string idempotency_key;  // "campaign:<recipient id>:<attempt number>"
};

struct JobRequests {
  bool pause = false;
  bool cancel = false;
};

// The job's pause and cancel requests (both false when the job row is gone).
[[nodiscard]] Result<JobRequests> read_job_requests(db::Connection& db, std::string_view job_id);

// The pending recipient with the smallest id, or none, read with its send-time facts in one
// statement (`account_id` is the campaign's account, whose suppressions count).
[[nodiscard]] Result<std::optional<PendingRecipient>> read_next_pending_recipient(db::Connection& db,
                                                                                  std::string_view campaign_id,
                                                                                  std::string_view account_id);

// Why a recipient must not be sent now: "suppressed", "opted_out" or "unknown_consent"; none when
// it may be sent. A contact in the trash or gone counts as opted out; a recipient without a
// contact has unknown consent, which only the policy 'warn' lets through. Fails when the
// campaign's policy could not be read.
[[nodiscard]] Result<std::optional<std::string>> send_time_exclusion(const PendingRecipient& recipient);

// The recipient 'excluded' with the reason, and the job's progress, in one transaction.
[[nodiscard]] Status exclude_recipient_at_send(db::Connection& db, const Clock& clock, std::string_view recipient_id,
                                               std::string_view reason_code, JobProgress progress);

// One durable transaction: the recipient 'sending' with its attempt count raised, and a 'started'
// attempt. Fails with a conflict when the recipient is no longer pending.
[[nodiscard]] Result<RecipientAttempt> begin_recipient_attempt(db::Connection& db, const Clock& clock,
                                                               std::string_view recipient_id);

// A transport's acceptance, or an unconfirmed one, to store on the recipient and its attempt, with
// the job's progress when given.
struct SendResult {
  std::string recipient_id;
  std::string attempt_id;
  bool unconfirmed = false;
  std::optional<std::string> external_id;
  std::optional<JobProgress> progress;
};

// What became of an attempt begun together with the answer of the recipient before.
struct AttemptAfterAnswer {
  Result<RecipientAttempt> attempt;
  Status answer;  // stored, in the attempt's commit or, when that failed, in one of its own
};

// `previous` stored and the attempt begun in one durable transaction: the answer waits for no
// commit of its own, and the pages the two share are written once. When that transaction fails
// the answer is stored on its own, and the attempt fails.
[[nodiscard]] AttemptAfterAnswer begin_recipient_attempt_after(db::Connection& db, const Clock& clock,
                                                               std::string_view recipient_id,
                                                               const SendResult& previous);

// An acceptance ('acknowledged' with the external id) or, when `unconfirmed`, an ambiguous
// result (`TRANSPORT_AMBIGUOUS`), on the recipient and the attempt in one transaction, with the
// job's progress when given (its errors dropped, as the checkpoint's).
[[nodiscard]] Status record_send_result(db::Connection& db, const Clock& clock, std::string_view recipient_id,
                                        std::string_view attempt_id, bool unconfirmed,
                                        const std::optional<std::string>& external_id,
                                        std::optional<JobProgress> progress = std::nullopt);
[[nodiscard]] Status record_send_result(db::Connection& db, const Clock& clock, const SendResult& result);

// The recipient back to 'pending' for AUTHENTICATION_REQUIRED, TRANSPORT_UNAVAILABLE and
// RATE_LIMITED, else 'failed', with the code; the attempt 'failed'. Errors are dropped.
void record_send_failure(db::Connection& db, std::string_view recipient_id, std::string_view attempt_id,
                         std::string_view error_code);

// Progress (every recipient that is no longer pending), heartbeat and a lease 60,000 ms ahead.
// `settled` is the runner's running count of non-pending recipients. Errors are dropped.
void checkpoint_campaign_progress(db::Connection& db, const Clock& clock, JobProgress progress);

// The number of the campaign's recipients that are no longer pending.
[[nodiscard]] Result<std::int64_t> count_settled_recipients(db::Connection& db, std::string_view job_id);

// The campaign 'paused' and a `campaign.guard_paused` event {"code":<reason>}. Errors are dropped.
void guard_pause_campaign(db::Connection& db, const Clock& clock, std::string_view campaign_id,
                          std::string_view reason_code);

// True for the transport detail codes that condemn this recipient only (compared whole and
// case-sensitively), and for every code beginning with META_REQUEST_REJECTED.
[[nodiscard]] bool is_permanent_recipient_failure(std::string_view code);

}  // namespace lumapost::campaigns
