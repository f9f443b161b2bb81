/*
 * Tests suppress_destination_entry and reverse_suppression_entry. The suppress helper always uses
 * account-1 and a bracketed, spaced destination that normalizes to kOwnedNumber. Both helpers
 * advance the clock 1000 ms after each call. A new entry gets an audit row. The opt_out reason
 * also writes a consent record and, when a contact is named, sets that contact's state and runs
 * one sync pass. An active entry refuses any further suppression. Reversal needs confirmation and
 * a note, and a later suppression of the same destination reactivates the lifted row.
 */
#include "application/consent/suppression.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "application/consent/consent_store.h"
#include "application/consent/consent_test_support.h"
#include "application/consent/destination.h"
#include "support/expected_matchers.h"

namespace lumapost::consent {
namespace {

using ::lumapost::testing::IsError;
using ::lumapost::testing::IsOk;
using ::lumapost::testing::kOwnedNumber;

class Suppression : public ::lumapost::testing::ConsentTest {
 protected:
  Result<SuppressionEntry> suppress(const std::string& reason, std::optional<std::string> contact = std::nullopt,
                                    const std::string& source = "manual") {
    auto done = suppress_destination_entry(
        database(), *clock_,
        {.account_id = "account-1", .contact_id = std::move(contact), .destination = " +60 (12) 345-6789 ",
         .reason = reason, .source = source});
    clock_->advance(1000);
    return done;
  }
  // The input fields are, in order, the entry id, the note and the confirmation flag.
  Result<SuppressionEntry> reverse(const std::string& id, const std::string& note, bool confirmed = true) {
    auto done = reverse_suppression_entry(database(), *clock_, {id, note, confirmed});
    clock_->advance(1000);
    return done;
  }
};

TEST_F(Suppression, DoNotContactWritesNoConsentRecordAndRunsNoSyncPass) {
  const std::int64_t at = clock_->now_ms();
  const auto entry = suppress("do_not_contact", "c1");
  ASSERT_THAT(entry, IsOk());
  EXPECT_EQ(*entry, (SuppressionEntry{.id = entry->id,
                                      .contact_id = "c1",
                                      .contact_name = "Contact c1",
                                      .account_id = "account-1",
                                      .account_name = "Account account-1",
                                      .normalized_destination = kOwnedNumber,
                                      .reason = "do_not_contact",
                                      .source = "manual",
                                      .created_at = at,
                                      .updated_at = at,
                                      .removed_at = std::nullopt,
                                      .reversal_count = 0}));
  // Unlike opt_out, do_not_contact leaves the consent history, the contact's state and the sync
  // pass untouched.
  EXPECT_EQ(count("SELECT count(*) FROM consent_records"), 0);
  EXPECT_EQ(text("SELECT consent_state FROM contacts WHERE id = 'c1'"), "unknown");
  EXPECT_EQ(audit_rows(), std::vector<std::string>{audit_row("suppression.created", entry->id, at)});
  EXPECT_EQ(sync_.calls(), 0);
}

TEST_F(Suppression, AnActiveEntryOfAnyReasonIsNeverOverwritten) {
  ASSERT_THAT(suppress("hard_failure"), IsOk());
  const std::int64_t before = written_rows();
  // Every reason is refused, including the same hard_failure. This differs from the
  // messaging-failure path, which overwrites active entries.
  for (const char* reason : {"opt_out", "do_not_contact", "hard_failure"}) {
    SCOPED_TRACE(reason);
    EXPECT_THAT(suppress(reason, "c1"), IsError(ErrorKind::kConflict, kAlreadySuppressed));
  }
  EXPECT_EQ(written_rows(), before);
  EXPECT_EQ(text("SELECT reason FROM suppression_entries"), "hard_failure");
}

TEST_F(Suppression, OptOutIsAlsoAnOptOutInTheHistory) {
  const std::int64_t at = clock_->now_ms();
  const auto entry = suppress("opt_out", "c1", "contact_form");
  ASSERT_THAT(entry, IsOk());
  // The consent record made by an opt-out suppression has no notes, and its provenance detail is
  // "suppression".
  EXPECT_EQ(text("SELECT contact_id || ' ' || state || ' ' || source || ' ' || recorded_at || ' ' || "
                 "ifnull(notes, 'no notes') || ' ' || provenance_json FROM consent_records"),
            "c1 opted_out contact_form " + std::to_string(at) + R"( no notes {"detail":"suppression"})");
  EXPECT_EQ(text("SELECT consent_state FROM contacts WHERE id = 'c1'"), "opted_out");
  // The record has no audit row of its own.
  EXPECT_EQ(audit_rows(), std::vector<std::string>{audit_row("suppression.created", entry->id, at)});
  EXPECT_EQ(sync_.calls(), 1);
  EXPECT_EQ(sync_.calls_under_lock(), 0);

  // Without a contact: the record, no contact change, no sync pass.
  ASSERT_THAT(reverse(entry->id, "mistake"), IsOk());
  // Setting a distinct state shows that an opt-out with no contact leaves the contact unchanged.
  exec("UPDATE contacts SET consent_state = 'opted_in' WHERE id = 'c1'");
  ASSERT_THAT(suppress("opt_out"), IsOk());
  EXPECT_EQ(count("SELECT count(*) FROM consent_records WHERE contact_id IS NULL"), 1);
  EXPECT_EQ(text("SELECT consent_state FROM contacts WHERE id = 'c1'"), "opted_in");
  EXPECT_EQ(sync_.calls(), 1);
}

TEST_F(Suppression, RefusalsWriteNothingAndRunNoSyncPass) {
  const std::int64_t before = written_rows();
  // The reason is case-sensitive. transport_failure is refused as a source, and a number without
  // the leading + fails normalization.
  EXPECT_THAT(suppress("Opt_out"), IsError(ErrorKind::kValidation, kSuppressionReasonInvalid));
  EXPECT_THAT(suppress("opt_out", std::nullopt, "transport_failure"),
              IsError(ErrorKind::kValidation, kConsentSourceInvalid));
  EXPECT_THAT(suppress_destination_entry(database(), *clock_,
                                         {.account_id = "account-1", .contact_id = std::nullopt,
                                          .destination = "60123456789", .reason = "opt_out", .source = "manual"}),
              IsError(ErrorKind::kValidation, kDestinationInvalid));
  EXPECT_THAT(suppress_destination_entry(database(), *clock_,
                                         {.account_id = "account-old", .contact_id = std::nullopt,
                                          .destination = kOwnedNumber, .reason = "opt_out", .source = "manual"}),
              IsError(ErrorKind::kNotFound, ""));
  // c2 has no phone, so kOwnedNumber is not its number.
  add_contact("c2");
  EXPECT_THAT(suppress("opt_out", "c2"), IsError(ErrorKind::kConflict, kDestinationNotOwned));
  EXPECT_EQ(written_rows(), before);
  EXPECT_EQ(sync_.calls(), 0);
}

TEST_F(Suppression, ReversalNeedsConfirmationFirstThenANoteOfOneTo500Characters) {
  const auto entry = suppress("do_not_contact");
  ASSERT_THAT(entry, IsOk());
  const std::int64_t before = written_rows();
  // Confirmation is checked before the note, so an empty note without confirmation reports
  // kReversalNeedsConfirmation.
  EXPECT_THAT(reverse(entry->id, "", false), IsError(ErrorKind::kValidation, kReversalNeedsConfirmation));
  // An empty note, a note that is only whitespace (no-break space and tab included) and a note of
  // 501 characters are all refused.
  for (const std::string& note : {std::string(), std::string(" \xC2\xA0\t"), std::string(501, 'n')}) {
    SCOPED_TRACE(note.size());
    EXPECT_THAT(reverse(entry->id, note), IsError(ErrorKind::kValidation, kReversalNeedsNote));
  }
  EXPECT_THAT(reverse("no-such-entry", "note"), IsError(ErrorKind::kNotFound, ""));
  EXPECT_EQ(written_rows(), before);

  const std::int64_t at = clock_->now_ms();
  // Five hundred characters padded with spaces trim to exactly 500 and are accepted. The stored
  // note is the trimmed one.
  const auto lifted = reverse(entry->id, "  " + std::string(500, 'n') + "  ");
  ASSERT_THAT(lifted, IsOk());
  EXPECT_EQ(lifted->removed_at, at);
  EXPECT_EQ(lifted->updated_at, at);
  EXPECT_EQ(lifted->reversal_count, 1);
  EXPECT_EQ(count("SELECT length(note) FROM suppression_reversals"), 500);
  // An already lifted entry counts as not found, so only active entries can be reversed.
  EXPECT_THAT(reverse(entry->id, "again"), IsError(ErrorKind::kNotFound, ""));
  EXPECT_EQ(audit_rows().back(), audit_row("suppression.reversed", entry->id, at));
  EXPECT_EQ(sync_.calls(), 0);
}

TEST_F(Suppression, ALiftedEntryComesBackUnderItsIdAndKeepsItsReversals) {
  const auto first = suppress("do_not_contact", "c1");
  ASSERT_THAT(first, IsOk());
  ASSERT_THAT(reverse(first->id, "asked again"), IsOk());

  const std::int64_t at = clock_->now_ms();
  // The destination already has a lifted row, so this write reactivates it instead of adding a new
  // row.
  const auto again = suppress("hard_failure", std::nullopt, "import");
  ASSERT_THAT(again, IsOk());
  EXPECT_EQ(again->id, first->id);
  EXPECT_EQ(again->removed_at, std::nullopt);
  // Reactivation resets created_at to the new time. The count of earlier reversals is kept.
  EXPECT_EQ(again->created_at, at);
  EXPECT_EQ(again->reason, "hard_failure");
  EXPECT_EQ(again->source, "import");
  EXPECT_EQ(again->contact_id, "c1");  // a write without a contact keeps the one named before
  EXPECT_EQ(again->reversal_count, 1);

  const auto lifted = reverse(first->id, "second");
  ASSERT_THAT(lifted, IsOk());
  EXPECT_EQ(lifted->reversal_count, 2);
  // Each reversal records the reason the entry had when it was lifted. In order, these are the
  // first and the second reason.
  EXPECT_EQ(text("SELECT group_concat(previous_reason, ',') FROM (SELECT previous_reason FROM "
                 "suppression_reversals ORDER BY reversed_at)"),
            "do_not_contact,hard_failure");
}

}  // namespace
}  // namespace lumapost::consent
