// The database steps of one campaign send: the send-time check, the attempt committed before the
// transport is called, the stored answer, the job checkpoint and the guard pause.
//
// An attempt row is committed durably before the message leaves, so that a crash or a power loss
// during the send leaves a 'sending' recipient with a 'started' attempt; the next run settles it
// as ambiguous and never sends it again.
//
// Thread-safety: every function takes `database`'s lock for its own statements and releases it
// before returning; the caller must not hold it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/app_error.h"
#include "domain/clock.h"
#include "infrastructure/database/database.h"

namespace lumapost::campaigns {

// The next recipient to send, as frozen in the snapshot.
struct PendingRecipient {
  std::string id;
  std::string destination;
  std::optional<std::string> contact_id;
  std::string rendered_body;
  std::string resolved_variables_json;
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
[[nodiscard]] Result<JobRequests> read_job_requests(Database& database, std::string_view job_id);

// The pending recipient with the smallest id, or none.
[[nodiscard]] Result<std::optional<PendingRecipient>> read_next_pending_recipient(Database& database,
                                                                                  std::string_view campaign_id);

// Why a recipient must not be sent now: "suppressed", "opted_out" or "unknown_consent"; none when
// it may be sent. A contact in the trash or gone counts as opted out; a recipient without a
// contact has unknown consent, which only the policy 'warn' lets through.
[[nodiscard]] Result<std::optional<std::string>> send_time_exclusion(Database& database, std::string_view campaign_id,
                                                                     std::string_view account_id,
                                                                     const PendingRecipient& recipient);

[[nodiscard]] Status exclude_recipient_at_send(Database& database, const Clock& clock, std::string_view recipient_id,
                                               std::string_view reason_code);

// One durable transaction: the recipient 'sending' with its attempt count raised, and a 'started'
// attempt. Fails with a conflict when the recipient is no longer pending.
[[nodiscard]] Result<RecipientAttempt> begin_recipient_attempt(Database& database, const Clock& clock,
                                                               std::string_view recipient_id);

// An acceptance ('acknowledged' with the external id) or, when `unconfirmed`, an ambiguous
// result (`TRANSPORT_AMBIGUOUS`), on the recipient and the attempt in one transaction.
[[nodiscard]] Status record_send_result(Database& database, const Clock& clock, std::string_view recipient_id,
                                        std::string_view attempt_id, bool unconfirmed,
                                        const std::optional<std::string>& external_id);

// The recipient back to 'pending' for AUTHENTICATION_REQUIRED, TRANSPORT_UNAVAILABLE and
// RATE_LIMITED, else 'failed', with the code; the attempt 'failed'. Errors are dropped.
void record_send_failure(Database& database, std::string_view recipient_id, std::string_view attempt_id,
                         std::string_view error_code);

// Progress (every recipient that is no longer pending), heartbeat and a lease 60,000 ms ahead.
// `settled` is the runner's running count of non-pending recipients. Errors are dropped.
void checkpoint_campaign_progress(Database& database, const Clock& clock, std::string_view job_id,
                                  std::int64_t settled);

// The number of the campaign's recipients that are no longer pending.
[[nodiscard]] Result<std::int64_t> count_settled_recipients(Database& database, std::string_view job_id);

// The campaign 'paused' and a `campaign.guard_paused` event {"code":<reason>}. Errors are dropped.
void guard_pause_campaign(Database& database, const Clock& clock, std::string_view campaign_id,
                          std::string_view reason_code);

// True for the transport detail codes that condemn this recipient only (compared whole and
// case-sensitively), and for every code beginning with META_REQUEST_REJECTED.
[[nodiscard]] bool is_permanent_recipient_failure(std::string_view code);

}  // namespace lumapost::campaigns
