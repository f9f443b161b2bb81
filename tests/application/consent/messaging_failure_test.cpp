/*
 * Tests record_messaging_failure, which logs each reported delivery failure and returns whether it
 * counted as hard. The three upper-case codes tested here create or overwrite one suppression
 * entry with reason hard_failure and source transport_failure, plus one audit row, while other
 * spellings are only logged. The report helper advances the fixture clock by 1000 ms after each
 * call, so a time read just before a report is the time that report stores. The tests also cover
 * deduplication by source event id, reactivation of a lifted entry, and rollback when the
 * suppression write fails.
 */
#include "application/consent/messaging_failure.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "application/consent/consent_test_support.h"
#include "support/expected_matchers.h"

namespace lumapost::consent {
namespace {

using ::lumapost::testing::IsOk;
using ::lumapost::testing::IsOkAndHolds;
using ::lumapost::testing::kOwnedNumber;

class MessagingFailureHook : public ::lumapost::testing::ConsentTest {
 protected:
  // Always reports for account-1 and kOwnedNumber. Returns the call's own result, taken before the
  // clock moves.
  Result<bool> report(std::string_view code, std::string_view attempt,
                      std::optional<std::string_view> contact = std::nullopt) {
    auto done = record_messaging_failure(
        database(), *clock_,
        {.account_id = "account-1", .contact_id = contact, .destination = kOwnedNumber, .failure_code = code,
         .source_event_id = attempt});
    clock_->advance(1000);
    return done;
  }
  // Flattens the suppression row into one string. ifnull shows a missing contact as "-" and an
  // entry with no removed_at as "active".
  std::string suppression() {
    return text("SELECT reason || ' ' || source || ' ' || ifnull(contact_id, '-') || ' ' || created_at || ' ' || "
                "updated_at || ' ' || ifnull(removed_at, 'active') FROM suppression_entries");
  }
};

TEST_F(MessagingFailureHook, HardCodesSuppressForTheTransportAndAuditOnce) {
  for (const char* code : {"HARD_FAILURE", "DESTINATION_NOT_REGISTERED", "DESTINATION_INVALID"}) {
    SCOPED_TRACE(code);
    // Emptying all three tables on each pass lets every code start with no entry, so the
    // single-row queries below see only this code's writes.
    exec("DELETE FROM suppression_entries; DELETE FROM messaging_failure_events; DELETE FROM audit_events;");
    const std::string at = std::to_string(clock_->now_ms());
    EXPECT_THAT(report(code, std::string("attempt-") + code, "c1"), IsOkAndHolds(true));
    EXPECT_EQ(text("SELECT failure_code || ' ' || is_hard_failure || ' ' || contact_id || ' ' || "
                   "normalized_destination || ' ' || occurred_at FROM messaging_failure_events"),
              std::string(code) + " 1 c1 " + kOwnedNumber + " " + at);
    EXPECT_EQ(suppression(), "hard_failure transport_failure c1 " + at + " " + at + " active");
    const std::string id = text("SELECT id FROM suppression_entries");
    EXPECT_EQ(audit_rows(),
              std::vector<std::string>{audit_row("suppression.hard_failure_created", id, std::stoll(at))});
  }
  // Hard failures write no consent record, leave the contact's consent state alone and run no sync
  // pass.
  EXPECT_EQ(count("SELECT count(*) FROM consent_records"), 0);
  EXPECT_EQ(text("SELECT consent_state FROM contacts WHERE id = 'c1'"), "unknown");
  EXPECT_EQ(sync_.calls(), 0);
}

TEST_F(MessagingFailureHook, OtherCodesAreOnlyLogged) {
  // Matching is exact and case-sensitive: lower- or mixed-case spellings, a numeric code, another
  // code and the empty string all return false.
  for (const char* code : {"destination_invalid", "Hard_Failure", "131026", "RATE_LIMITED", ""}) {
    SCOPED_TRACE(code);
    EXPECT_THAT(report(code, std::string("attempt-") + code), IsOkAndHolds(false));
  }
  // Even a failure that is not hard leaves one event row, with is_hard_failure 0.
  EXPECT_EQ(count("SELECT count(*) FROM messaging_failure_events WHERE is_hard_failure = 0"), 5);
  EXPECT_EQ(count("SELECT count(*) FROM suppression_entries"), 0);
  EXPECT_TRUE(audit_rows().empty());
}

TEST_F(MessagingFailureHook, ARepeatedAttemptKeepsOneEventButRefreshesTheSuppression) {
  ASSERT_THAT(report("HARD_FAILURE", "attempt-1", "c1"), IsOkAndHolds(true));
  // The refreshed entry takes this second report's time for both created_at and updated_at, not
  // the first report's time.
  const std::string again_at = std::to_string(clock_->now_ms());
  ASSERT_THAT(report("HARD_FAILURE", "attempt-1"), IsOkAndHolds(true));
  EXPECT_EQ(count("SELECT count(*) FROM messaging_failure_events"), 1);
  // No contact in the second report: the entry keeps the one named before.
  EXPECT_EQ(suppression(), "hard_failure transport_failure c1 " + again_at + " " + again_at + " active");
  // The event is deduplicated, but each suppression write still adds its own audit row, giving
  // two.
  EXPECT_EQ(audit_rows().size(), 2u);
}

TEST_F(MessagingFailureHook, OverwritesAnActiveOptOutAndReactivatesALiftedEntry) {
  // Seeds an active manual opt-out with no contact for the destination that the reports will name.
  exec("INSERT INTO suppression_entries (id, account_id, normalized_destination, reason, source, created_at, "
       "removed_at, contact_id, updated_at) VALUES ('s1', 'account-1', '+60123456789', 'opt_out', 'manual', 1, NULL, "
       "NULL, 1);");
  const std::string at = std::to_string(clock_->now_ms());
  ASSERT_THAT(report("DESTINATION_INVALID", "attempt-1"), IsOkAndHolds(true));
  // The active opt-out is overwritten in place: reason, source and both timestamps change, and the
  // contact stays "-" because neither write named one.
  EXPECT_EQ(suppression(), "hard_failure transport_failure - " + at + " " + at + " active");

  // Lifts the entry under a different reason. The next hard failure reactivates row s1 instead of
  // inserting a new row.
  exec("UPDATE suppression_entries SET removed_at = 2, reason = 'do_not_contact'");
  ASSERT_THAT(report("DESTINATION_INVALID", "attempt-2"), IsOkAndHolds(true));
  EXPECT_EQ(text("SELECT id || ' ' || reason || ' ' || ifnull(removed_at, 'active') FROM suppression_entries"),
            "s1 hard_failure active");
}

TEST_F(MessagingFailureHook, AFailedSuppressionRollsBackTheLoggedEvent) {
  // Makes every insert into suppression_entries abort, so the suppression step fails after the
  // event has been written.
  exec("CREATE TEMP TRIGGER refuse_suppression BEFORE INSERT ON suppression_entries "
       "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;");
  EXPECT_THAT(report("HARD_FAILURE", "attempt-1"), ::lumapost::testing::IsErrorKind(ErrorKind::kDatabase));
  // The event insert is undone together with the failed suppression, so both run in one
  // transaction.
  EXPECT_EQ(count("SELECT count(*) FROM messaging_failure_events"), 0);
  EXPECT_TRUE(audit_rows().empty());
}

}  // namespace
}  // namespace lumapost::consent
