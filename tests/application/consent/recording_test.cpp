/*
 * Tests record_consent_entry. It validates a consent input, checks that the account exists and
 * that the destination belongs to the named contact, and writes a consent record. For an opt-out
 * it also sets the contact's consent state and writes or overwrites a suppression entry. Each
 * recording runs one sync pass, and that pass runs outside the database lock. The record helper
 * advances the clock 1000 ms after each call, and the tests compare written_rows before and after
 * to prove that refusals write nothing.
 */
#include "application/consent/recording.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "application/consent/consent_readers.h"
#include "application/consent/consent_store.h"
#include "application/consent/destination.h"
#include "application/consent/suppression.h"
#include "application/consent/consent_test_support.h"
#include "support/expected_matchers.h"

namespace lumapost::consent {
namespace {

using ::lumapost::testing::IsError;
using ::lumapost::testing::IsErrorKind;
using ::lumapost::testing::IsOk;
using ::lumapost::testing::kOwnedNumber;

// The destination is spaced and hyphenated and normalizes to kOwnedNumber. The notes carry
// surrounding spaces to show that they are trimmed. The provenance becomes the detail value in
// provenance_json.
RecordConsentInput opt_out_of_c1() {
  return {.account_id = "account-1",
          .contact_id = "c1",
          .destination = "+60 12-345 6789",
          .state = "opted_out",
          .source = "customer_request",
          .notes = "  asked by phone  ",
          .provenance = "call 42"};
}

class RecordConsent : public ::lumapost::testing::ConsentTest {
 protected:
  Result<ConsentRecord> record(const RecordConsentInput& input) {
    auto recorded = record_consent_entry(database(), *clock_, input);
    clock_->advance(1000);
    return recorded;
  }
};

TEST_F(RecordConsent, OptOutOfAnOwnedNumberMirrorsTheContactSuppressesAuditsAndSyncsOnce) {
  const std::int64_t at = clock_->now_ms();
  const auto recorded = record(opt_out_of_c1());
  ASSERT_THAT(recorded, IsOk());
  // The id is generated, so it is copied from the result. The contact and account names come from
  // the fixture's seeded rows.
  EXPECT_EQ(*recorded, (ConsentRecord{.id = recorded->id,
                                      .contact_id = "c1",
                                      .contact_name = "Contact c1",
                                      .account_id = "account-1",
                                      .account_name = "Account account-1",
                                      .normalized_destination = kOwnedNumber,
                                      .state = "opted_out",
                                      .source = "customer_request",
                                      .recorded_at = at,
                                      .notes = "asked by phone",
                                      .provenance = "call 42",
                                      .actor_type = "local_user"}));
  // Provenance is stored as a JSON object under the key detail.
  EXPECT_EQ(text("SELECT provenance_json FROM consent_records"), R"({"detail":"call 42"})");
  EXPECT_EQ(text("SELECT consent_state || ' ' || updated_at FROM contacts WHERE id = 'c1'"),
            "opted_out " + std::to_string(at));
  EXPECT_EQ(text("SELECT reason || ' ' || source || ' ' || contact_id || ' ' || created_at || ' ' || updated_at || "
                 "' ' || ifnull(removed_at, 'active') FROM suppression_entries"),
            "opt_out customer_request c1 " + std::to_string(at) + " " + std::to_string(at) + " active");
  EXPECT_EQ(audit_rows(), std::vector<std::string>{audit_row("consent.recorded", recorded->id, at)});
  EXPECT_EQ(sync_.calls(), 1);
  // The sync pass ran once, and it ran with the database lock released.
  EXPECT_EQ(sync_.calls_under_lock(), 0);
}

TEST_F(RecordConsent, ChecksItsInputInOrderBeforeTouchingTheDatabase) {
  // Each edit breaks the field under test and also a field that is checked later. The expected
  // message is always the earlier field's, which proves the check order: state, source,
  // destination, notes, provenance.
  struct Case {
    const char* name;
    void (*edit)(RecordConsentInput&);
    const char* message;
  };
  // For example, DoubleZero breaks both destination and notes but reports kDestinationInvalid.
  // ProvenanceOf161 shows that the 160-character limit applies after trimming, and StateInCapitals
  // shows that state matching is case-sensitive.
  const Case cases[] = {
      {"StateInCapitals", [](RecordConsentInput& in) { in.state = "Opted_Out"; in.source = "x"; },
       kConsentStateInvalid},
      {"EmptyState", [](RecordConsentInput& in) { in.state = ""; }, kConsentStateInvalid},
      {"SourceOfTheSystem", [](RecordConsentInput& in) { in.source = "transport_failure"; in.destination = "x"; },
       kConsentSourceInvalid},
      {"DoubleZero", [](RecordConsentInput& in) { in.destination = "0060123456789"; in.notes = std::string(501, 'n'); },
       kDestinationInvalid},
      {"NotesOf501", [](RecordConsentInput& in) { in.notes = std::string(501, 'n'); in.provenance = std::string(161, 'p'); },
       kConsentNotesTooLong},
      {"ProvenanceOf161", [](RecordConsentInput& in) { in.provenance = " " + std::string(161, 'p'); },
       kConsentProvenanceTooLong},
  };
  // If no row count changes across every case, validation ran before any write.
  const std::int64_t before = written_rows();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordConsentInput input = opt_out_of_c1();
    c.edit(input);
    EXPECT_THAT(record(input), IsError(ErrorKind::kValidation, c.message));
  }
  EXPECT_EQ(written_rows(), before);
  EXPECT_EQ(sync_.calls(), 0);
}

TEST_F(RecordConsent, TrimsNotesAndProvenanceCountsCharactersAndStoresBlankAsNull) {
  RecordConsentInput input = opt_out_of_c1();
  input.state = "opted_in";
  // One space plus 500 three-byte characters trims to 500 characters, which is 1500 bytes. The
  // input is accepted, so the 500 limit counts characters, not bytes.
  input.notes = std::string(" ") + [] {
    std::string s;
    for (int i = 0; i < 500; ++i) s += "\xE4\xB8\xAD";  // three bytes each
    return s;
  }();
  // Space, no-break space, space: the no-break space counts as whitespace, so the trimmed value is
  // empty and is stored as null, which appears as detail null in the JSON.
  input.provenance = " \xC2\xA0 ";
  const auto recorded = record(input);
  ASSERT_THAT(recorded, IsOk());
  EXPECT_EQ(recorded->notes->size(), 1500u);
  EXPECT_EQ(recorded->provenance, std::nullopt);
  EXPECT_EQ(text("SELECT provenance_json FROM consent_records"), R"({"detail":null})");

  // Notes made only of a tab and a space also become null.
  input.notes = "\t ";
  input.provenance = std::nullopt;
  const auto blank = record(input);
  ASSERT_THAT(blank, IsOk());
  EXPECT_EQ(blank->notes, std::nullopt);
  EXPECT_EQ(count("SELECT count(*) FROM consent_records WHERE notes IS NULL"), 1);
}

TEST_F(RecordConsent, RefusedTargetsWriteNothingAndRunNoSyncPass) {
  // Seeds an archived contact, a trashed contact, and a contact whose phone is recorded under
  // account-old, each with its own number.
  add_contact("archived", "5");
  add_phone("archived", "+60111111111");
  add_contact("trashed", "NULL", "5");
  add_phone("trashed", "+60222222222");
  add_contact("other-account-only");
  add_phone("other-account-only", "+60333333333", "account-old");
  struct Case {
    const char* name;
    const char* account;
    const char* contact;
    const char* destination;
    ErrorKind kind;
    const char* detail;
  };
  // Ownership failures are kConflict with kDestinationNotOwned. An archived or unknown account is
  // kNotFound with an empty detail. NumberOfAnotherContact names kOwnedNumber, which belongs to
  // c1, not to the archived contact.
  const Case cases[] = {
      {"NumberOfAnotherContact", "account-1", "archived", kOwnedNumber, ErrorKind::kConflict, kDestinationNotOwned},
      {"TrashedContact", "account-1", "trashed", "+60222222222", ErrorKind::kConflict, kDestinationNotOwned},
      {"IdentifierOfAnotherAccount", "account-1", "other-account-only", "+60333333333", ErrorKind::kConflict,
       kDestinationNotOwned},
      {"UnknownContact", "account-1", "nobody", kOwnedNumber, ErrorKind::kConflict, kDestinationNotOwned},
      {"ArchivedAccount", "account-old", "c1", kOwnedNumber, ErrorKind::kNotFound, ""},
      {"UnknownAccount", "account-9", nullptr, kOwnedNumber, ErrorKind::kNotFound, ""},
  };
  const std::int64_t before = written_rows();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordConsentInput input = opt_out_of_c1();
    input.account_id = c.account;
    // A null entry in the table means no contact is named.
    input.contact_id = c.contact ? std::optional<std::string>(c.contact) : std::nullopt;
    input.destination = c.destination;
    EXPECT_THAT(record(input), IsError(c.kind, c.detail));
  }
  EXPECT_EQ(written_rows(), before);
  EXPECT_EQ(sync_.calls(), 0);

  // An archived contact may still be named.
  RecordConsentInput archived = opt_out_of_c1();
  archived.contact_id = "archived";
  archived.destination = "+60111111111";
  // An archived contact is accepted when the destination is its own number, unlike the trashed
  // contact above.
  EXPECT_THAT(record(archived), IsOk());
}

TEST_F(RecordConsent, OnlyAnOptOutTouchesTheSuppressionList) {
  SuppressDestinationInput dnc{.account_id = "account-1", .contact_id = "c1", .destination = kOwnedNumber,
                               .reason = "do_not_contact", .source = "manual"};
  // Creates an active do_not_contact entry first, to show that the opt-in and unknown records
  // below leave it untouched.
  const auto entry = suppress_destination_entry(database(), *clock_, dnc);
  ASSERT_THAT(entry, IsOk());
  clock_->advance(1000);

  RecordConsentInput input = opt_out_of_c1();
  input.state = "opted_in";
  input.contact_id = std::nullopt;
  ASSERT_THAT(record(input), IsOk());
  input.state = "unknown";
  input.contact_id = "c1";
  ASSERT_THAT(record(input), IsOk());
  // The contact's consent state follows its latest record, which is unknown.
  EXPECT_EQ(text("SELECT consent_state FROM contacts WHERE id = 'c1'"), "unknown");
  const auto unchanged = load_suppression_entry(database(), entry->id);
  ASSERT_THAT(unchanged, IsOk());
  EXPECT_EQ(*unchanged, *entry);

  // An opt-out without a contact overwrites the active entry and keeps the contact it named.
  const std::int64_t at = clock_->now_ms();
  input.state = "opted_out";
  input.contact_id = std::nullopt;
  input.source = "contact_form";
  // The opt-out overwrites the active do_not_contact entry under the same id, resets created_at to
  // now and keeps c1 even though no contact was named.
  ASSERT_THAT(record(input), IsOk());
  EXPECT_EQ(text("SELECT id || ' ' || reason || ' ' || source || ' ' || contact_id || ' ' || created_at "
                 "FROM suppression_entries"),
            entry->id + " opt_out contact_form c1 " + std::to_string(at));
  EXPECT_EQ(count("SELECT count(*) FROM consent_records"), 3);
  // Three records ran three sync passes, including the two that named no contact.
  EXPECT_EQ(sync_.calls(), 3);
}

}  // namespace
}  // namespace lumapost::consent
