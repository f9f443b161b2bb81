/*
 * Classifies a transport failure report as hard or not, then logs it and, for a hard code,
 * suppresses the destination, all in one transaction on the locked connection.
 * record_messaging_failure fixes the hardness and the timestamp before taking the lock, and
 * commit_failure then does every write. The single `now` stamps the event row, the suppression
 * entry and the audit row alike.
 */
#include "application/consent/messaging_failure.h"

#include <algorithm>
#include <array>

#include "application/consent/consent_store.h"
#include "domain/ids.h"
#include "infrastructure/database/row_writes.h"

namespace lumapost::consent {
namespace {

// OR IGNORE turns a conflicting insert into a no-op instead of an error, so a repeated report
// still goes on to the suppression step below.
static constexpr char kLogFailure[] =
    "INSERT OR IGNORE INTO messaging_failure_events(id,account_id,contact_id,normalized_destination,failure_code,"
    "is_hard_failure,source_event_id,occurred_at) VALUES(?1,?2,?3,?4,?5,?6,?7,?8)";

// A code outside this list is still logged, with is_hard_failure false, but suppresses nothing.
constexpr std::array<std::string_view, 3> kHardFailureCodes = {"HARD_FAILURE", "DESTINATION_NOT_REGISTERED",
                                                               "DESTINATION_INVALID"};

Status commit_failure(db::Connection& db, const Clock& clock, const MessagingFailure& failure, bool hard,
                      std::int64_t now) {
  // An early return through LP_TRY leaves the transaction uncommitted, so a failed suppression or
  // audit write takes the logged event with it.
  LP_TRY(auto tx, db::Transaction::begin(db));
  LP_TRY_STATUS(db::run_bound(db, kLogFailure, new_uuid_v7(clock), failure.account_id, failure.contact_id,
                              failure.destination, failure.failure_code, hard, failure.source_event_id, now));
  if (hard) {
    // A repeated report still refreshes the entry and audits again: the runner saw one more failure.
    LP_TRY(const std::string id, upsert_suppression(db, clock, {.account_id = failure.account_id,
                                                                .contact_id = failure.contact_id,
                                                                .destination = failure.destination,
                                                                .reason = "hard_failure",
                                                                .source = "transport_failure",
                                                                .at = now}));
    // The audit row is keyed by the suppression id that upsert_suppression returned, not by the
    // failure event's id.
    LP_TRY_STATUS(consent_audit(db, clock, "suppression.hard_failure_created", id, now));
  }
  return tx.commit();
}

}  // namespace

bool is_hard_failure_code(std::string_view failure_code) {
  return std::ranges::find(kHardFailureCodes, failure_code) != kHardFailureCodes.end();
}

Result<bool> record_messaging_failure(Database& database, const Clock& clock, const MessagingFailure& failure) {
  const bool hard = is_hard_failure_code(failure.failure_code);
  const std::int64_t now = clock.now_ms();
  // The guard from database.lock() lives until the end of this statement, so the lock is held only
  // for the commit.
  LP_TRY_STATUS(commit_failure(*database.lock(), clock, failure, hard, now));
  return hard;
}

}  // namespace lumapost::consent
