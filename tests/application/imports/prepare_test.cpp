/*
 * Checks how prepare_import_rows classifies staged rows. A fixture stages pasted CSV into a
 * session, optionally creates contacts, and runs preparation with a field-to-header mapping and an
 * existing-contact policy. It then reads import_rows and import_sessions back through SQL. The
 * tests cover each row's status, error, record, duplicate link, matched contact, resolution and
 * identity, plus the session counters and the single audit event per run. They also cover mapping
 * and policy validation and its order, refusal of sessions in other states, reruns that replace
 * earlier outcomes, rollback of a failed run, errors from unreadable raw rows, and chunked reading
 * of large sessions.
 */
#include "application/imports/prepare.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "application/contacts/contacts_service.h"
#include "application/imports/staging.h"
#include "support/expected_matchers.h"
#include "support/named_case.h"
#include "support/test_app.h"

namespace lumapost::imports {
namespace {

using lumapost::testing::IsError;
using lumapost::testing::IsErrorKind;
using lumapost::testing::IsOk;

// Keys are field names and values are CSV header names; the same shape is used for every mapping
// below.
const TextMap kNamePhoneEmail = {{"display_name", "Name"}, {"phone", "Phone"}, {"email", "Email"}};

class ImportPrepare : public lumapost::testing::TestAppFixture {
 protected:
  // On a staging failure it records a failed expectation and returns "", so later queries match no
  // rows.
  std::string stage(const std::string& content) {
    auto staged = stage_pasted_import(*state_.db, *clock_, StagePasteInput{content, std::nullopt});
    EXPECT_THAT(staged, IsOk());
    return staged ? staged->session.id : "";
  }
  // The policy defaults to "update", so rows matching a contact get the update resolution unless a
  // case passes "skip".
  Result<ImportPreview> prepare(const std::string& session, const TextMap& mapping = kNamePhoneEmail,
                                const std::string& policy = "update") {
    return prepare_import_rows(*state_.db, *clock_, PrepareImportInput{session, mapping, policy});
  }
  // Creates the contact through the contacts service while holding the database lock. The email is
  // set only when one is given, so phone-only contacts have no email identifier.
  std::string add_contact(const std::string& name, const std::string& phone, const std::string& email = "") {
    contacts::CreateContactInput input;
    input.display_name = name;
    input.first_name = name;
    input.phone = phone;
    if (!email.empty()) input.email = email;
    auto db = state_.db->lock();
    auto created = contacts::create_contact(*db, input, *clock_);
    EXPECT_THAT(created, IsOk());
    return created ? created->id : "";
  }
  // "status|error|normalized?|duplicate of|existing contact|resolution|identity" of one row.
  std::string row(const std::string& session, int number) {
    return text("SELECT status||'|'||coalesce(error_code,'-')||'|'||(normalized_json IS NOT NULL)||'|'||"
                "coalesce(duplicate_of_row_number,'-')||'|'||coalesce(existing_contact_id,'-')||'|'||resolution||'|'||"
                "coalesce(source_identity,'-') FROM import_rows WHERE import_session_id='" +
                session + "' AND row_number=" + std::to_string(number));
  }
  // Format: "status valid/invalid/duplicate/existing processed/total"; for example, "ready 1/2/1/1
  // 5/5".
  std::string counts(const std::string& session) {
    return text("SELECT status||' '||valid_rows||'/'||invalid_rows||'/'||duplicate_rows||'/'||existing_rows||' '||"
                "processed_rows||'/'||total_rows FROM import_sessions WHERE id='" + session + "'");
  }
  // Every successful run writes one contact_import.prepared event, so this count equals the number
  // of runs that committed.
  std::int64_t prepared_audits() {
    return count("SELECT count(*) FROM audit_events WHERE event_type='contact_import.prepared'");
  }
};

// The known contact was created with a spaced phone, yet Eve's compact phone matches it, so
// matching uses the normalized phone. Cat has no phone and gets PHONE_REQUIRED but still has a
// record, while Dan's bad email leaves no record at all. Only valid rows get "create"; the
// existing row follows the policy.
TEST_F(ImportPrepare, ClassifiesEveryRowAndCountsTheOutcomes) {
  const std::string contact = add_contact("Known", "+60 12-999 0000");
  const std::string session = stage(
      "Name,Phone,Email\n"
      "Ann,+60123456701,ann@x.com\n"
      "Ben,+60123456701,ben@x.com\n"
      "Cat,,cat@x.com\n"
      "Dan,+60123456703,not-an-email\n"
      "Eve,+60129990000,\n");
  auto preview = prepare(session);
  ASSERT_THAT(preview, IsOk());
  EXPECT_EQ(row(session, 1), "valid|-|1|-|-|create|+60123456701");
  EXPECT_EQ(row(session, 2), "duplicate|DUPLICATE_IN_FILE|1|1|-|skip|+60123456701");
  EXPECT_EQ(row(session, 3), "invalid|PHONE_REQUIRED|1|-|-|skip|-");
  EXPECT_EQ(row(session, 4), "invalid|INVALID_EMAIL|0|-|-|skip|-");
  EXPECT_EQ(row(session, 5), "existing|-|1|-|" + contact + "|update|+60129990000");
  EXPECT_EQ(counts(session), "ready 1/2/1/1 5/5");
  // The audit summary holds the four outcome counts and points at the session.
  EXPECT_EQ(text("SELECT summary_json_redacted||' '||entity_type||' '||entity_id FROM audit_events "
                 "WHERE event_type='contact_import.prepared'"),
            R"({"valid":1,"invalid":2,"duplicate":1,"existing":1} import_session )" + session);
  // The stored headers and mapping keys come out in sorted order, not in file order
  // (Name,Phone,Email), and the policy is stored with them.
  EXPECT_EQ(text("SELECT mapping_json FROM import_sessions WHERE id='" + session + "'"),
            R"({"existingPolicy":"update","headers":["Email","Name","Phone"],)"
            R"("mapping":{"display_name":"Name","email":"Email","phone":"Phone"}})");
  // The PHONE_REQUIRED row's record holds an empty phone string rather than null.
  EXPECT_EQ(text("SELECT json_extract(normalized_json,'$.phone') FROM import_rows WHERE row_number=3"), "");

  // With no paging given, the preview returned by prepare is page 1 with a page size of 50, and it
  // carries the session in its ready state.
  EXPECT_EQ(preview->total, 5);
  EXPECT_EQ(preview->page, 1);
  EXPECT_EQ(preview->page_size, 50);
  ASSERT_EQ(preview->rows.size(), 5u);
  EXPECT_EQ(preview->session.status, "ready");
  ASSERT_TRUE(preview->rows[0].normalized);
  EXPECT_EQ(preview->rows[0].normalized->display_name, "Ann");
  EXPECT_FALSE(preview->rows[3].normalized);
}

// Every later row with the same normalized phone points at the first row that had it, whatever
// that row's own outcome. Row 5 points at row 2, which is "existing", not valid. Row 7's spaced
// phone normalizes to row 2's phone. Row 6 is still a duplicate although it adds an email. With
// policy "skip", the existing row's resolution is skip.
TEST_F(ImportPrepare, AnEarlierPhoneClaimsLaterRowsWhateverItsOwnOutcome) {
  const std::string contact = add_contact("Known", "+60129990000");
  const std::string session = stage(
      "Name,Phone,Email\nA,+60111111111,\nB,+60129990000,\nC,+60122222222,\nD,+60111111111,\n"
      "E,+60129990000,\nF,+60122222222,b@x.com\nG,+60 129 990 000,\n");
  ASSERT_THAT(prepare(session, kNamePhoneEmail, "skip"), IsOk());
  EXPECT_EQ(row(session, 2), "existing|-|1|-|" + contact + "|skip|+60129990000");
  EXPECT_EQ(row(session, 4), "duplicate|DUPLICATE_IN_FILE|1|1|-|skip|+60111111111");
  EXPECT_EQ(row(session, 5), "duplicate|DUPLICATE_IN_FILE|1|2|-|skip|+60129990000");
  EXPECT_EQ(row(session, 6), "duplicate|DUPLICATE_IN_FILE|1|3|-|skip|+60122222222");
  EXPECT_EQ(row(session, 7), "duplicate|DUPLICATE_IN_FILE|1|2|-|skip|+60129990000");
}

// Row A's phone matches by_phone and its email matches by_email after trimming and case folding;
// the phone wins. Row B has an unknown phone, so it falls back to the email. An archived contact
// still matches, but deleted contacts and contacts merged into another are not candidates, so
// those rows are valid and get "create".
TEST_F(ImportPrepare, ExistingContactLookupPrefersPhoneAndIgnoresDeletedAndMerged) {
  const std::string by_email = add_contact("Email", "+60100000001", "Shared@X.com");
  const std::string by_phone = add_contact("Phone", "+60100000002");
  const std::string archived = add_contact("Archived", "+60100000003");
  const std::string deleted = add_contact("Deleted", "+60100000004");
  const std::string merged = add_contact("Merged", "+60100000005");
  exec("UPDATE contacts SET archived_at=1 WHERE id='" + archived + "'");
  exec("UPDATE contacts SET deleted_at=1 WHERE id='" + deleted + "'");
  exec("UPDATE contacts SET merged_into_contact_id='" + by_phone + "' WHERE id='" + merged + "'");
  const std::string session = stage(
      "Name,Phone,Email\n"
      "A,+60100000002, shared@x.COM \n"
      "B,+60100000009,shared@x.com\n"
      "C,+60100000003,\n"
      "D,+60100000004,\n"
      "E,+60100000005,\n");
  ASSERT_THAT(prepare(session), IsOk());
  EXPECT_EQ(row(session, 1), "existing|-|1|-|" + by_phone + "|update|+60100000002");
  EXPECT_EQ(row(session, 2), "existing|-|1|-|" + by_email + "|update|+60100000009");
  EXPECT_EQ(row(session, 3), "existing|-|1|-|" + archived + "|update|+60100000003");
  EXPECT_EQ(row(session, 4), "valid|-|1|-|-|create|+60100000004");
  EXPECT_EQ(row(session, 5), "valid|-|1|-|-|create|+60100000005");
}

// Holds a mapping, a policy and the validation message that prepare must return for them.
struct InputCase : lumapost::testing::NamedCase<InputCase> {
  TextMap mapping;
  std::string policy;
  std::string message;
};

class ImportPrepareInputChecks : public ImportPrepare, public ::testing::WithParamInterface<InputCase> {};

// Every case names a session that does not exist, so a conflict would show up if validation ran
// after the lookup.
TEST_P(ImportPrepareInputChecks, AreAnsweredInOrderBeforeTheSessionIsLookedUp) {
  const InputCase& c = GetParam();
  // The session does not exist: the input check still wins over the conflict.
  EXPECT_THAT(prepare("no-such-session", c.mapping, c.policy), IsError(ErrorKind::kValidation, c.message));
}

const TextMap kPhoneAndName = {{"phone", "Phone"}, {"display_name", "Name"}};

// insert_or_assign lets an entry in more replace a key already in base; base is taken by value, so
// the shared constant is never changed.
TextMap with(TextMap base, std::initializer_list<std::pair<const std::string, std::string>> more) {
  for (const auto& entry : more) base.insert_or_assign(entry.first, entry.second);
  return base;
}

// Field keys are case-sensitive. Custom keys need a non-empty lowercase name of at most 40
// characters, so 41 is refused. Blank headers count as unmapped, so the phone check comes before
// the name check. Mapping one header to two fields is refused. The policy is matched exactly, with
// no trimming or case folding. UnknownFieldKey also has the bad policy "bad", yet it reports the
// mapping fault, so keys are checked before the policy.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportPrepareInputChecks,
    ::testing::Values(
        InputCase{"UpperCaseFieldKey", with(kPhoneAndName, {{"Phone", "X"}}), "update", kUnknownMappingField},
        InputCase{"UnknownFieldKey", with(kPhoneAndName, {{"full_name", "X"}}), "bad", kUnknownMappingField},
        InputCase{"EmptyCustomKey", with(kPhoneAndName, {{"custom:", "X"}}), "update", kUnknownMappingField},
        InputCase{"UpperCaseCustomKey", with(kPhoneAndName, {{"custom:Tier", "X"}}), "update",
                  kUnknownMappingField},
        InputCase{"CustomKeyOver40", with(kPhoneAndName, {{"custom:" + std::string(41, 'a'), "X"}}), "update",
                  kUnknownMappingField},
        InputCase{"EmptyMapping", {}, "update", kPhoneColumnRequired},
        InputCase{"BlankPhoneHeader", {{"phone", "   "}, {"display_name", "Name"}}, "update", kPhoneColumnRequired},
        InputCase{"OnlyPhone", {{"phone", "Phone"}}, "update", kNameColumnRequired},
        InputCase{"BlankNameHeaders", {{"phone", "Phone"}, {"first_name", " "}, {"last_name", ""}}, "update",
                  kNameColumnRequired},
        InputCase{"HeaderMappedTwice", with(kPhoneAndName, {{"custom:mobile", "Phone"}}), "update",
                  kColumnMappedTwice},
        InputCase{"PolicyCase", kPhoneAndName, "Update", kInvalidExistingPolicy},
        InputCase{"PolicyPadded", kPhoneAndName, " skip", kInvalidExistingPolicy}),
    lumapost::testing::CaseName());

// A field mapped to an empty header is left out rather than refused. A custom key whose name is
// not a known field is kept, and its record entry drops the "custom:" prefix.
TEST_F(ImportPrepare, AcceptsUnmappedFieldsAndCustomKeysOfUnknownFields) {
  const std::string session = stage("Name,Phone,Tier\nAnn,+60123456701,Gold\n");
  const TextMap mapping = with(kPhoneAndName, {{"email", ""}, {"company", ""}, {"custom:loyalty_tier", "Tier"}});
  auto preview = prepare(session, mapping);
  ASSERT_THAT(preview, IsOk());
  ASSERT_TRUE(preview->rows.at(0).normalized);
  EXPECT_EQ(preview->rows[0].normalized->custom_fields, (TextPairs{{"loyalty_tier", "Gold"}}));
}

// Headers are matched exactly, so "Phone " with a trailing space is unavailable. Queued and
// completed sessions, and missing sessions, give a conflict and leave the row staged. Stored
// headers that are not an array give an internal error. No refused call writes an audit event.
TEST_F(ImportPrepare, RefusesSessionsThatCannotBePreparedAndChangesNothing) {
  const std::string session = stage("Name,Phone\nAnn,+60123456701\n");
  EXPECT_THAT(prepare(session, with(kPhoneAndName, {{"email", "Email"}})),
              IsError(ErrorKind::kValidation, kUnavailableColumn));
  EXPECT_THAT(prepare(session, {{"phone", "Phone "}, {"display_name", "Name"}}),
              IsError(ErrorKind::kValidation, kUnavailableColumn));
  for (const char* status : {"queued", "completed"}) {
    SCOPED_TRACE(status);
    exec(std::string("UPDATE import_sessions SET status='") + status + "'");
    EXPECT_THAT(prepare(session, kPhoneAndName), IsError(ErrorKind::kConflict, kSessionCannotBePrepared));
    EXPECT_EQ(row(session, 1), "staged|-|0|-|-|skip|-");
  }
  EXPECT_THAT(prepare("missing", kPhoneAndName), IsError(ErrorKind::kConflict, kSessionCannotBePrepared));
  // Resets the status so that the run reaches the header read; the headers come from the session's
  // stored mapping_json, and here they hold a string where an array is expected.
  exec("UPDATE import_sessions SET status='staged',mapping_json='{\"headers\":\"Name\"}'");
  EXPECT_THAT(prepare(session, kPhoneAndName), IsError(ErrorKind::kInternal, kHeadersUnavailable));
  EXPECT_EQ(prepared_audits(), 0);
}

// A rerun recomputes every resolution from the policy, overwriting the skip set by hand on row 1.
// After the mapping change, each phone cell holds a name, so both rows become INVALID_PHONE. Four
// successful runs give four audit events.
TEST_F(ImportPrepare, PreparingAgainReplacesOutcomesAndHandChosenResolutions) {
  add_contact("Known", "+60129990000");
  const std::string session = stage("Name,Phone\nAnn,+60129990000\nBen,+60123456702\n");
  ASSERT_THAT(prepare(session, kPhoneAndName, "update"), IsOk());
  exec("UPDATE import_rows SET resolution='skip' WHERE row_number=1");
  ASSERT_THAT(prepare(session, kPhoneAndName, "update"), IsOk());
  EXPECT_EQ(text("SELECT resolution FROM import_rows WHERE row_number=1"), "update");
  ASSERT_THAT(prepare(session, kPhoneAndName, "skip"), IsOk());
  EXPECT_EQ(text("SELECT resolution FROM import_rows WHERE row_number=1"), "skip");
  // Another mapping recomputes every row: names are no phones.
  ASSERT_THAT(prepare(session, {{"phone", "Name"}, {"first_name", "Phone"}}, "skip"), IsOk());
  EXPECT_EQ(row(session, 1), "invalid|INVALID_PHONE|0|-|-|skip|-");
  EXPECT_EQ(counts(session), "ready 0/2/0/0 2/2");
  EXPECT_EQ(prepared_audits(), 4);
}

// Row 3 is read after rows 1 and 2 have already been classified. Its failure must still leave
// their outcomes, the counters, mapping_json and the audit count as they were after the first run,
// so the run commits all of its writes or none of them.
TEST_F(ImportPrepare, AMalformedLastRawRowRollsTheWholeRunBack) {
  add_contact("Known", "+60129990000");
  const std::string session = stage("Name,Phone\nAnn,+60129990000\nBen,+60123456702\nCat,+60123456703\n");
  ASSERT_THAT(prepare(session, kPhoneAndName, "skip"), IsOk());
  const std::string before = row(session, 1) + row(session, 2) + counts(session);
  const std::string mapping = text("SELECT mapping_json FROM import_sessions");
  exec("UPDATE import_rows SET raw_json='[\"Cat\"]' WHERE row_number=3");
  EXPECT_THAT(prepare(session, kPhoneAndName, "update"), IsErrorKind(ErrorKind::kInternal));
  EXPECT_EQ(row(session, 1) + row(session, 2) + counts(session), before);
  EXPECT_EQ(text("SELECT mapping_json FROM import_sessions"), mapping);
  EXPECT_EQ(prepared_audits(), 1);
}

// Each raw row must be an object whose members are all strings with distinct header names; every
// other shape fails internally with the reader's message, and the row stays staged.
TEST_F(ImportPrepare, UnreadableRawRowsFailWithTheTreeReadersWords) {
  const std::string session = stage("Name,Phone\nAnn,+60123456701\n");
  struct Case {
    const char* name;
    const char* raw_json;
    const char* message;
  };
  const Case cases[] = {
      {"RepeatedHeader", R"({"Name":"A","Phone":"+60123456701","Name":"B"})", "duplicate field `Name`"},
      {"NumberCell", R"({"Name":5,"Phone":"+60123456701"})", "invalid type: integer `5`, expected a string"},
      {"NullCell", R"({"Name":null,"Phone":"+60123456701"})", "invalid type: null, expected a string"},
      {"NestedCell", R"({"Name":{"a":"b"},"Phone":"+60123456701"})", "invalid type: map, expected a string"},
      {"NotAnObject", R"(["Ann","+60123456701"])", "invalid type: sequence, expected a map"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    exec(std::string("UPDATE import_rows SET raw_json='") + c.raw_json + "'");
    EXPECT_THAT(prepare(session, kPhoneAndName), IsError(ErrorKind::kInternal, c.message));
    EXPECT_EQ(row(session, 1), "staged|-|0|-|-|skip|-");
  }
  // Escapes are decoded as the tree reader decodes them.
  exec(R"(UPDATE import_rows SET raw_json='{"Phone":"+60123456701","Name":"Ann \"Jo\" \u00c9\/"}')");
  auto preview = prepare(session, kPhoneAndName);
  ASSERT_THAT(preview, IsOk());
  ASSERT_TRUE(preview->rows.at(0).normalized);
  EXPECT_EQ(preview->rows[0].normalized->display_name, "Ann \"Jo\" \xc3\x89/");
}

// The ",," line is not staged as a row: Cat becomes row 3, and the session holds 5 rows, or 6 with
// the other session. Cat's phone "12" is INVALID_PHONE. Dan matches the known contact by an email
// that differs in case and spacing, and his resolution follows each run's policy. The quoted CSV
// name keeps its comma and its doubled quotes become single quotes.
TEST_F(ImportPrepare, RowsKeepTheirStagedColumnsAndOnlyThePreparedOnesChange) {
  const std::string by_email = add_contact("Known", "+60129990000", "Known@X.com");
  // Two sessions: the other one's rows must come through a preparation untouched.
  const std::string other = stage("Name,Phone\nZed,+60120000009\n");
  const std::string session = stage(
      "Name,Phone,Email\n"
      "Ann,+60123456701,ann@x.com\n"
      "Ben,+60123456701,\n"
      ",,\n"
      "Cat,12,\n"
      "Dan,+60123456704, known@x.COM\n"
      "\"E, \"\"quoted\"\"\",+60123456705,\n");
  // These are the columns set at staging; each run must leave them unchanged for both sessions.
  const std::string staged_columns =
      "SELECT group_concat(id||'|'||import_session_id||'|'||row_number||'|'||raw_json, char(10)) FROM "
      "(SELECT * FROM import_rows ORDER BY import_session_id,row_number)";
  const std::string before = text(staged_columns);
  const std::string other_row = text("SELECT normalized_json IS NULL AND status='staged' FROM import_rows WHERE "
                                     "import_session_id='" + other + "'");
  for (const char* policy : {"skip", "update", "skip"}) {
    SCOPED_TRACE(policy);
    ASSERT_THAT(prepare(session, kNamePhoneEmail, policy), IsOk());
    EXPECT_EQ(text(staged_columns), before);
    EXPECT_EQ(count("SELECT count(*) FROM import_rows"), 6);
    EXPECT_EQ(row(session, 1), "valid|-|1|-|-|create|+60123456701");
    EXPECT_EQ(row(session, 2), "duplicate|DUPLICATE_IN_FILE|1|1|-|skip|+60123456701");
    EXPECT_EQ(row(session, 3), "invalid|INVALID_PHONE|0|-|-|skip|-");
    EXPECT_EQ(row(session, 4), "existing|-|1|-|" + by_email + "|" + policy + "|+60123456704");
    EXPECT_EQ(row(session, 5), "valid|-|1|-|-|create|+60123456705");
    EXPECT_EQ(counts(session), "ready 2/1/1/1 5/5");
    // All five prepared rows get an updated_at but no imported contact, since preparation imports
    // nothing.
    EXPECT_EQ(count("SELECT count(*) FROM import_rows WHERE import_session_id='" + session +
                    "' AND imported_contact_id IS NULL AND updated_at IS NOT NULL"),
              5);
    EXPECT_EQ(text("SELECT normalized_json IS NULL AND status='staged' FROM import_rows WHERE "
                   "import_session_id='" + other + "'"),
              other_row);
  }
  EXPECT_EQ(text("SELECT json_extract(normalized_json,'$.displayName') FROM import_rows WHERE row_number=5 AND "
                 "import_session_id='" + session + "'"),
            "E, \"quoted\"");
}

TEST_F(ImportPrepare, RowsAreReadInChunksSoEveryRowIsClassifiedOnce) {
  // More rows than one chunk, so the pass crosses chunk boundaries while it rewrites statuses.
  std::string content = "Name,Phone\n";
  // Phones run from +60123000000 to +60123001000, so every phone is distinct and all 1001 rows
  // must come out valid.
  for (int i = 0; i < 1'001; ++i) content += "N" + std::to_string(i) + ",+6012" + std::to_string(3'000'000 + i) + "\n";
  const std::string session = stage(content);
  ASSERT_THAT(prepare(session, kPhoneAndName), IsOk());
  EXPECT_EQ(counts(session), "ready 1001/0/0/0 1001/1001");
  EXPECT_EQ(count("SELECT count(*) FROM import_rows WHERE status='valid' AND updated_at IS NOT NULL"), 1'001);
}

}  // namespace
}  // namespace lumapost::imports
