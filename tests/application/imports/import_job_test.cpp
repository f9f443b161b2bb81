/*
 * Tests the contact import job from queueing to completion. queue_contact_import checks
 * confirmation and the session, queues one job and audits the queued row count.
 * run_contact_import_job writes the prepared rows in batches of 200 with a checkpoint after each
 * batch, acts on pause and cancel flags between batches, and on a new run goes on after the last
 * checkpoint. Several tests run the same import row by row and set-based and compare a content
 * dump of every affected table, so the two paths must agree. A session must be staged and prepared
 * before it is started, and its job marked running before it is run.
 */
#include "application/imports/import_job.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "application/contacts/contact_audit.h"
#include "application/imports/prepare.h"
#include "application/imports/staging.h"
#include "application/imports/start.h"
#include "support/expected_matchers.h"
#include "support/test_app.h"

namespace lumapost::imports {
namespace {

using lumapost::testing::IsError;
using lumapost::testing::IsErrorKind;
using lumapost::testing::IsOk;

// The constructor replaces the contact sync pass with a counter. The destructor restores it and
// empties the between-batches hook, so neither outlives the test.
class ImportJob : public lumapost::testing::TestAppFixture {
 protected:
  ImportJob() {
    // Counting the sync passes shows that a pass runs once per completed import, not once per
    // batch, and not at all when the job pauses.
    previous_sync_ = contacts::replace_contact_sync_pass_for_testing([this](Database&) -> Status {
      ++sync_passes_;
      return {};
    });
  }
  ~ImportJob() override {
    contacts::replace_contact_sync_pass_for_testing(previous_sync_);
    replace_between_import_batches_hook_for_testing({});
  }

  // Stages and prepares `content` (header Name,Phone,... first) with `mapping`.
  void stage_and_prepare(const std::string& content, const TextMap& mapping, const std::string& policy = "update") {
    // Staging yields the session id that every later helper uses; preparing then resolves each row
    // against existing contacts under `policy`.
    auto staged = stage_pasted_import(*state_.db, *clock_, StagePasteInput{content, std::nullopt});
    ASSERT_THAT(staged, IsOk());
    session_ = staged->session.id;
    ASSERT_THAT(prepare_import_rows(*state_.db, *clock_, PrepareImportInput{session_, mapping, policy}), IsOk());
  }
  // Defaults to a confirmed start that queues only rows with a phone; include_missing also queues
  // prepared rows without one.
  Result<StartImportResult> start(bool confirmed = true, bool include_missing = false) {
    return queue_contact_import(*state_.db, *clock_, StartImportInput{session_, confirmed, include_missing});
  }
  // Starts the session and claims its job as the worker would.
  void start_running() {
    auto started = start();
    ASSERT_THAT(started, IsOk());
    job_id_ = started->job_id;
    // The lease fields are written directly, as a claim would set them, so run() finds its job
    // running.
    exec("UPDATE jobs SET status='running',lease_owner='worker',lease_until=9 WHERE id='" + job_id_ + "'");
  }
  JobOutcome run() {
    // The payload carries the session id as JSON; AnUnreadablePayloadFailsForGood shows that a
    // missing or blank id fails the job.
    return run_contact_import_job(state_, JobContext{job_id_, "contact_import", R"({"sessionId":")" + session_ + "\"}"});
  }
  std::string session_line() {
    // Reads as "status imported/skipped/failed" for the single session the fixture creates.
    return text("SELECT status||' '||imported_rows||'/'||skipped_rows||'/'||failed_rows FROM import_sessions");
  }
  std::string checkpoints() {
    return text("SELECT group_concat(sequence||':'||checkpoint_json,' ') FROM (SELECT * FROM job_checkpoints "
                "ORDER BY sequence)");
  }
  // Row i gets phone +6012 followed by 3000000+i, e.g. i=0 gives +60123000000 and i=400 gives
  // +60123000400, so every row's phone is distinct.
  static std::string rows_of(int n) {
    std::string content = "Name,Phone\n";
    for (int i = 0; i < n; ++i) content += "N" + std::to_string(i) + ",+6012" + std::to_string(3'000'000 + i) + "\n";
    return content;
  }

  const TextMap kNamePhone = {{"display_name", "Name"}, {"phone", "Phone"}};
  std::string session_;
  std::string job_id_;
  int sync_passes_ = 0;
  contacts::ContactSyncPass previous_sync_;
};

TEST_F(ImportJob, StartQueuesOneJobForTheRowsSelectedForWriting) {
  stage_and_prepare("Name,Phone\nAnn,+60123456701\nBen,\nCat,+60123456701\n", kNamePhone);
  // Without confirmation nothing is queued. An empty id is refused as malformed, and a leading
  // space is not trimmed, so that id is simply not found.
  EXPECT_THAT(start(false), IsError(ErrorKind::kValidation, kStartNeedsConfirmation));
  EXPECT_THAT(queue_contact_import(*state_.db, *clock_, StartImportInput{"", false, false}),
              IsError(ErrorKind::kValidation, "invalid identifier"));
  EXPECT_THAT(queue_contact_import(*state_.db, *clock_, StartImportInput{" " + session_, true, false}),
              IsErrorKind(ErrorKind::kNotFound));
  // Ann is queued, Ben is queued only because include_missing lets in rows without a phone, and
  // Cat repeats Ann's phone and is not queued.
  auto started = start(true, true);
  ASSERT_THAT(started, IsOk());
  EXPECT_EQ(started->queued_rows, 2);  // Ann, and Ben without a phone
  // The job's progress_total equals the two queued rows; priority 20 and max_attempts 3 are what
  // queueing writes.
  EXPECT_EQ(text("SELECT job_type||' '||status||' '||priority||' '||max_attempts||' '||progress_total||' '||"
                 "payload_json FROM jobs"),
            "contact_import pending 20 3 2 {\"sessionId\":\"" + session_ + "\"}");
  EXPECT_EQ(text("SELECT status||' '||(job_id='" + started->job_id + "')||' '||(started_at IS NOT NULL) FROM "
                 "import_sessions"),
            "queued 1 1");
  EXPECT_EQ(text("SELECT summary_json_redacted FROM audit_events WHERE event_type='contact_import.queued'"),
            R"({"queuedRows":2})");
  // The session is now queued, so a second start is refused as a conflict and no second job
  // appears.
  EXPECT_THAT(start(), IsError(ErrorKind::kConflict, kImportNotReady));
}

TEST_F(ImportJob, StartWithNothingToWriteChangesNothing) {
  stage_and_prepare("Name,Phone\nBen,\n", kNamePhone);
  EXPECT_THAT(start(true, false), IsError(ErrorKind::kConflict, kNoRowsToWrite));
  // With its normalized data cleared, Ben can no longer be read even with include_missing, so
  // there is still nothing to write.
  exec("UPDATE import_rows SET normalized_json=NULL");
  EXPECT_THAT(start(true, true), IsError(ErrorKind::kConflict, kNoRowsToWrite));
  // A refused start leaves the rows' resolution and the jobs table as they were.
  EXPECT_EQ(text("SELECT resolution FROM import_rows"), "skip");
  EXPECT_EQ(count("SELECT count(*) FROM jobs"), 0);
}

TEST_F(ImportJob, WritesBatchesOf200WithCheckpointsAndCompletesOnce) {
  // The extra Dup row repeats row 0's phone, so preparing skips it: 401 rows to write and 1
  // skipped.
  stage_and_prepare(rows_of(401) + "Dup,+60123000000\n", kNamePhone);
  start_running();
  EXPECT_EQ(run(), JobOutcome::completed());
  // Each checkpoint's sequence equals its lastRow. The totals are cumulative, and the last batch
  // holds a single row.
  EXPECT_EQ(checkpoints(), R"(200:{"lastRow":200,"failed":0,"imported":200} )"
                           R"(400:{"lastRow":400,"failed":0,"imported":400} )"
                           R"(401:{"lastRow":401,"failed":0,"imported":401})");
  EXPECT_EQ(session_line(), "completed 401/1/0");
  EXPECT_EQ(count("SELECT count(*) FROM contacts"), 401);
  EXPECT_EQ(count("SELECT count(*) FROM import_rows WHERE status='imported' AND imported_contact_id IS NOT NULL"), 401);
  // progress_current reaches the 401 written rows.
  EXPECT_EQ(text("SELECT progress_current||' '||progress_message_key FROM jobs"), "401 jobs.progress.importing");
  EXPECT_EQ(count("SELECT count(*) FROM audit_events WHERE event_type='contact_import.completed'"), 1);
  // Every written row gets its own created audit event, while the completion event appears once.
  EXPECT_EQ(count("SELECT count(*) FROM audit_events WHERE event_type='contact_import.created'"), 401);
  EXPECT_EQ(sync_passes_, 1);
}

// The hook runs between batches, so each flag it sets is seen only after a whole batch of 200 is
// written.
TEST_F(ImportJob, PauseActsAfterTheRunningBatchAndResumeGoesOnAfterTheCheckpoint) {
  stage_and_prepare(rows_of(450), kNamePhone);
  start_running();
  replace_between_import_batches_hook_for_testing(
      [this] { exec("UPDATE jobs SET pause_requested=1 WHERE id='" + job_id_ + "'"); });
  // The pause takes effect after the first batch: 200 rows written, and no sync pass for a paused
  // import.
  EXPECT_EQ(run(), JobOutcome::paused());
  EXPECT_EQ(text("SELECT status||' '||imported_rows FROM import_sessions"), "paused 200");
  EXPECT_EQ(sync_passes_, 0);

  // Job control resumes: the session is queued again and the flag cleared.
  replace_between_import_batches_hook_for_testing(
      [this] { exec("UPDATE jobs SET cancel_requested=1,pause_requested=1 WHERE id='" + job_id_ + "'"); });
  exec("UPDATE jobs SET pause_requested=0; UPDATE import_sessions SET status='queued'");
  // With both flags set after the second batch, the outcome is cancelled, not paused, so cancel is
  // checked first.
  EXPECT_EQ(run(), JobOutcome::cancelled());
  // 400 rows means the second run began at row 201, after the first run's checkpoint, not at row
  // 1.
  EXPECT_EQ(text("SELECT status||' '||imported_rows FROM import_sessions"), "cancelled 400");

  // A retry goes on after the last checkpoint, so every row is written once.
  replace_between_import_batches_hook_for_testing({});
  // The retry finds the checkpoint at 400 and writes the last 50 rows.
  exec("UPDATE jobs SET cancel_requested=0,pause_requested=0; UPDATE import_sessions SET status='queued'");
  EXPECT_EQ(run(), JobOutcome::completed());
  EXPECT_EQ(session_line(), "completed 450/0/0");
  EXPECT_EQ(count("SELECT count(*) FROM contacts"), 450);
  // Each row's contact id is distinct and equals the contact count, so no row was written twice
  // across the three runs.
  EXPECT_EQ(count("SELECT count(DISTINCT imported_contact_id) FROM import_rows"), 450);
  EXPECT_EQ(sync_passes_, 1);
}

// Each failing row is undone whole while the rest of the batch continues.
TEST_F(ImportJob, AFailedRowLeavesNothingAndTheBatchGoesOn) {
  exec("INSERT INTO contact_custom_field_definitions (id,workspace_id,field_key,label,field_type) "
       "VALUES ('f-score','local','score','Score','number')");
  // Ben's score "many" and Cat's "inf" fail at write time for the number field. Dan's e-mail
  // equals Ann's apart from case, so Dan fails too.
  stage_and_prepare(
      "Name,Phone,Score,Tags,Source,Email\n"
      "Ann,+60123456701,12,VIP,Expo,ann@x.com\n"
      "Ben,+60123456702,many,Fresh tag,New source,\n"
      "Cat,+60123456703,inf,,,\n"
      "Dan,+60123456704,7,vip,,ANN@x.com\n"
      "Eve,+60123456705,1,,,\n",
      {{"display_name", "Name"}, {"phone", "Phone"}, {"custom:score", "Score"}, {"tags", "Tags"},
       {"lead_source", "Source"}, {"email", "Email"}});
  // Row 5's stored JSON gives firstName as a number, so it cannot be read and fails with
  // INVALID_STAGED_ROW instead of a write failure.
  exec("UPDATE import_rows SET normalized_json='{\"firstName\":1}' WHERE row_number=5");
  start_running();
  EXPECT_EQ(run(), JobOutcome::completed());
  EXPECT_EQ(text("SELECT group_concat(row_number||':'||status||':'||coalesce(error_code,'-'),' ') FROM "
                 "(SELECT * FROM import_rows ORDER BY row_number)"),
            "1:imported:- 2:failed:ROW_WRITE_FAILED 3:failed:ROW_WRITE_FAILED 4:failed:ROW_WRITE_FAILED "
            "5:failed:INVALID_STAGED_ROW");
  EXPECT_EQ(count("SELECT count(*) FROM contacts"), 1);
  // Only Ann's tag exists. Ben's "Fresh tag" and lead source were rolled back with his row, and
  // Dan's "vip" was never written.
  EXPECT_EQ(text("SELECT group_concat(name) FROM tags"), "VIP");
  EXPECT_EQ(count("SELECT count(*) FROM lead_sources WHERE name='New source'"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM contact_identifiers"), 1);
  // The score cell 12 is stored as the JSON number 12.0.
  EXPECT_EQ(text("SELECT value_json FROM contact_custom_field_values"), "12.0");
  // One checkpoint for the single batch, with failures counted there and in the session's failed
  // column.
  EXPECT_EQ(checkpoints(), R"(5:{"lastRow":5,"failed":4,"imported":1})");
  EXPECT_EQ(session_line(), "completed 1/0/4");
}

TEST_F(ImportJob, AnUpdateChangesOnlyTheFieldsTheFileGave) {
  // The existing contact is archived and opted out. display_name_custom=0 lets the name follow
  // first and last name.
  exec("INSERT INTO contacts (id,workspace_id,first_name,last_name,display_name,display_name_custom,company,"
       "currency_code,consent_state,source_id,archived_at,created_at,updated_at) VALUES "
       "('c-1','local','Old','Name','Old Name',0,'Acme','USD','opted_out','source-manual',5,1,1);"
       "INSERT INTO contact_identifiers (id,contact_id,identifier_type,raw_value,normalized_value,is_primary,"
       "created_at) VALUES ('i-1','c-1','phone','+60129990000','+60129990000',1,1)");
  // The file's phone "+60 12 999 0000" matches the stored +60129990000, so the row is prepared as
  // an update of c-1.
  stage_and_prepare("First,Last,Phone\nNew,Person,+60 12 999 0000\n",
                    {{"first_name", "First"}, {"last_name", "Last"}, {"phone", "Phone"}});
  start_running();
  EXPECT_EQ(run(), JobOutcome::completed());
  // Only the names change, and the display name is rebuilt from them. Company, currency, consent,
  // lead source and the archive time stay, since the file gave none of them.
  EXPECT_EQ(text("SELECT first_name||'|'||last_name||'|'||display_name||'|'||company||'|'||currency_code||'|'||"
                 "consent_state||'|'||source_id||'|'||archived_at||'|'||is_incomplete FROM contacts"),
            "New|Person|New Person|Acme|USD|opted_out|source-manual|5|0");
  EXPECT_EQ(count("SELECT count(*) FROM audit_events WHERE event_type='contact_import.updated' AND "
                  "entity_id='c-1'"),
            1);
}

// What an import leaves behind, by content (ids differ from run to run): contacts, phones, tags,
// values, notes, lead sources, audit rows, row outcomes, checkpoints, session totals and the
// search index.
std::string import_outcome(lumapost::testing::TestApp& app) {
  // Each use closes this subquery with a column and ")", so lines show a contact's display name
  // instead of its generated id, which differs between runs.
  const std::string name = "(SELECT display_name FROM contacts c WHERE c.id=";
  // Each: what one line shows, and the rest of its query.
  const std::vector<std::pair<std::string, std::string>> lines = {
      {"first_name||','||last_name||','||display_name||','||display_name_custom||','||coalesce(email,'-')||','||"
       "consent_state||','||currency_code||','||coalesce(archived_at,'-')||','||coalesce(deleted_at,'-')||','||"
       "is_incomplete||','||(SELECT name FROM lead_sources l WHERE l.id=source_id)||','||created_at||','||updated_at||','||"
       "phone_digits_any_lo||','||phone_digits_any_hi||','||phone_digits_normalized_lo||','||"
       "phone_digits_normalized_hi",
       "contacts ORDER BY rowid"},
      {name + "contact_id)||':'||raw_value||':'||normalized_value||':'||coalesce(country_code,'-')||':'||is_primary",
       "contact_identifiers ORDER BY rowid"},
      {"name||':'||color", "tags ORDER BY rowid"},
      {name + "contact_id)||':'||(SELECT name FROM tags t WHERE t.id=tag_id)", "contact_tags ORDER BY 1"},
      {name + "contact_id)||':'||value_json", "contact_custom_field_values ORDER BY 1"},
      {name + "entity_id)||':'||body", "notes ORDER BY rowid"},
      {"name", "lead_sources ORDER BY rowid"},
      {"event_type||':'||coalesce(" + name + "entity_id),entity_type)||':'||length(summary_json_redacted)",
       "audit_events WHERE event_type LIKE 'contact_import.%' ORDER BY rowid"},
      {"row_number||':'||status||':'||coalesce(error_code,'-')||':'||coalesce(" + name + "imported_contact_id),'-')",
       "import_rows ORDER BY row_number"},
      {"sequence||':'||checkpoint_json", "job_checkpoints ORDER BY sequence"},
      {"status||' '||imported_rows||'/'||skipped_rows||'/'||failed_rows||'/'||processed_rows", "import_sessions"},
      {"progress_current", "jobs"},
      {"title||'/'||subtitle||'/'||body", "search_index WHERE entity_type='contact' ORDER BY title"},
      {"normalized_value", "contact_phone_search ORDER BY normalized_value"},
  };
  std::string outcome;
  // Each line is one table folded into a " | "-joined string. coalesce turns an empty table into
  // an empty line, so both runs always yield the same number of lines.
  for (const auto& [shown, rest] : lines) {
    outcome += app.text("SELECT coalesce(group_concat(x,' | '),'') FROM (SELECT " + shown + " AS x FROM " + rest + ")");
    outcome += "\n";
  }
  return outcome;
}

// Starts the prepared session, claims its job as the worker would and runs it to completion, row
// by row or in one set-based batch.
void run_started_import(lumapost::testing::TestApp& app, const std::string& session, bool row_by_row) {
  // Confirmed and without include_missing, so only rows with a phone are queued.
  auto started = queue_contact_import(*app.state->db, *app.clock, StartImportInput{session, true, false});
  ASSERT_THAT(started, IsOk());
  // Each TestApp holds only the job just queued, so this unfiltered UPDATE marks exactly that job
  // running.
  app.exec("UPDATE jobs SET status='running',lease_owner='worker',lease_until=9");
  const bool previous = force_row_by_row_import_for_testing(row_by_row);
  const int set_based_before = set_based_import_batches_for_testing();
  EXPECT_EQ(run_contact_import_job(*app.state,
                                   JobContext{started->job_id, "contact_import", R"({"sessionId":")" + session + "\"}"}),
            JobOutcome::completed());
  // All rows here fit in one batch, so the set-based path must count exactly one batch. A
  // set-based run that fell back to row by row would count zero and fail.
  EXPECT_EQ(set_based_import_batches_for_testing() - set_based_before, row_by_row ? 0 : 1);
  force_row_by_row_import_for_testing(previous);
}

// Stages `content`, prepares it with the policy "update" and runs the import to completion.
void import_pasted_updates(lumapost::testing::TestApp& app, const std::string& content, const TextMap& mapping,
                           bool row_by_row) {
  auto staged = stage_pasted_import(*app.state->db, *app.clock, StagePasteInput{content, std::nullopt});
  ASSERT_THAT(staged, IsOk());
  ASSERT_THAT(
      prepare_import_rows(*app.state->db, *app.clock, PrepareImportInput{staged->session.id, mapping, "update"}),
      IsOk());
  // The import is queued and run only after prepare_import_rows succeeds, because the ASSERTs
  // above return early on failure.
  run_started_import(app, staged->session.id, row_by_row);
}

TEST_F(ImportJob, SetBasedBatchesWriteWhatRowByRowWrites) {
  // In one batch: a new contact, a bad number, an update of an opted-out archived contact, an
  // e-mail taken by the first row, a repeated phone, a new tag and lead source with a note, and
  // an unreadable record.
  const auto run_once = [](bool row_by_row) {
    lumapost::testing::TestApp app;
    // c-1 is archived, opted out and uses USD. c-2 uses MYR and already holds the VIP tag.
    app.exec("INSERT INTO contact_custom_field_definitions (id,workspace_id,field_key,label,field_type) "
             "VALUES ('f-score','local','score','Score','number');"
             "INSERT INTO contacts (id,workspace_id,first_name,last_name,display_name,display_name_custom,company,"
             "currency_code,consent_state,source_id,archived_at,created_at,updated_at) VALUES "
             "('c-1','local','Old','Name','Old Name',0,'Acme','USD','opted_out','source-manual',5,1,1);"
             "INSERT INTO contact_identifiers (id,contact_id,identifier_type,raw_value,normalized_value,is_primary,"
             "created_at) VALUES ('i-1','c-1','phone','+60129990000','+60129990000',1,1);"
             // The updated contact already holds its tag and a value the row replaces.
             "INSERT INTO tags (id,workspace_id,name,color,created_at) VALUES ('t-vip','local','VIP','#000000',1);"
             "INSERT INTO contact_tags (contact_id,tag_id,created_at) VALUES ('c-1','t-vip',1);"
             "INSERT INTO contact_custom_field_values (contact_id,field_definition_id,value_json,updated_at) "
             "VALUES ('c-1','f-score','9.0',1);"
             // A second contact that its row leaves as it is.
             "INSERT INTO contacts (id,workspace_id,first_name,last_name,display_name,currency_code,consent_state,"
             "source_id,created_at,updated_at) VALUES ('c-2','local','Una','Kay','Una Kay','MYR','unknown',"
             "'source-manual',1,1);"
             "INSERT INTO contact_identifiers (id,contact_id,identifier_type,raw_value,normalized_value,country_code,"
             "is_primary,created_at) VALUES ('i-2','c-2','phone','+60129990002','+60129990002','60',1,1);"
             "INSERT INTO contact_tags (contact_id,tag_id,created_at) VALUES ('c-2','t-vip',1)");
    auto staged = stage_pasted_import(*app.state->db, *app.clock,
                                      StagePasteInput{"First,Last,Phone,Score,Tags,Source,Email,Note\n"
                                                      "Ann,Lee,+60123456701,12,VIP;imported,Expo,ann@x.com,\n"
                                                      "Ben,Ong,+60123456702,many,Fresh tag,New source,,\n"
                                                      "Zed,Tan,+60 12 999 0000,3,vip,,,Updated\n"
                                                      "Dan,Lim,+60123456704,7,vip,,ANN@x.com,\n"
                                                      "Ann,Again,+60123456701,1,,,,\n"
                                                      "Eve,,+60123456705,1,Fresh;IMPORTED,Fair,,Called\n"
                                                      "Fay,Ng,+60123456706,2,,,,\n"
                                                      "Una,Kay,+60129990002,,Vip,,,\n",
                                                      std::nullopt});
    EXPECT_THAT(staged, IsOk());
    if (!staged) return std::string();
    const TextMap mapping = {{"first_name", "First"}, {"last_name", "Last"}, {"phone", "Phone"},
                             {"custom:score", "Score"}, {"tags", "Tags"},    {"lead_source", "Source"},
                             {"email", "Email"},      {"note", "Note"}};
    EXPECT_THAT(prepare_import_rows(*app.state->db, *app.clock, PrepareImportInput{staged->session.id, mapping, "update"}),
                IsOk());
    // Row 7 is Fay; her stored JSON is made unreadable after preparing, so only the write step
    // sees it.
    app.exec("UPDATE import_rows SET normalized_json='{\"firstName\":1}' WHERE row_number=7");
    run_started_import(app, staged->session.id, row_by_row);
    return import_outcome(app);
  };
  const std::string row_by_row = run_once(true);
  // Both paths must leave identical contents in every table the dump reads.
  EXPECT_EQ(run_once(false), row_by_row);
  // The outcome itself: the failures are the bad number, the taken e-mail and the unreadable
  // record; the repeated phone is skipped when prepared, or fails as taken.
  EXPECT_THAT(row_by_row, ::testing::HasSubstr("2:failed:ROW_WRITE_FAILED:- | 3:imported:-:Zed Tan | "
                                               "4:failed:ROW_WRITE_FAILED:-"));
  EXPECT_THAT(row_by_row, ::testing::HasSubstr("7:failed:INVALID_STAGED_ROW:-"));
  // The update keeps c-1's consent, currency and archive time while taking the file's names.
  EXPECT_THAT(row_by_row, ::testing::HasSubstr("Zed,Tan,Zed Tan,0,-,opted_out,USD,5,-,0,"));
  // Zed's score 3 replaces the stored 9.0.
  EXPECT_THAT(row_by_row, ::testing::HasSubstr("Zed Tan:3.0"));
  EXPECT_THAT(row_by_row, ::testing::HasSubstr("Una,Kay,Una Kay,0,-,unknown,MYR,-,-,0,Manual entry,1,1"));
  EXPECT_THAT(row_by_row, ::testing::HasSubstr("8:imported:-:Una Kay"));
  EXPECT_THAT(row_by_row, ::testing::HasSubstr("contact_import.updated:Una Kay"));
}

TEST_F(ImportJob, SetBasedBatchesFindTakenPhonesAndEmailsAsRowByRow) {
  // New rows whose phone or e-mail a contact made after the preparation holds: an active one
  // takes it (by phone, by e-mail in other case and spaces, by both at once); a deleted or merged
  // one does not.
  const auto run_once = [](bool row_by_row) {
    lumapost::testing::TestApp app;
    auto staged = stage_pasted_import(*app.state->db, *app.clock,
                                      StagePasteInput{"First,Last,Phone,Email\n"
                                                      "Ann,Lee,+60123456701,ann@x.com\n"
                                                      "Ben,Ong,+60123456702,\n"
                                                      "Cat,Wu,+60123456703,cat@x.com\n"
                                                      "Dan,Lim,+60123456704,dan@x.com\n"
                                                      "Eve,Koh,+60123456705,eve@x.com\n"
                                                      "Fay,Ng,+60123456706,\n",
                                                      std::nullopt});
    EXPECT_THAT(staged, IsOk());
    if (!staged) return std::string();
    const TextMap mapping = {{"first_name", "First"}, {"last_name", "Last"}, {"phone", "Phone"}, {"email", "Email"}};
    // Preparing with "skip" finds no contacts yet, so every row is prepared as a new contact.
    EXPECT_THAT(prepare_import_rows(*app.state->db, *app.clock, PrepareImportInput{staged->session.id, mapping, "skip"}),
                IsOk());
    // These contacts are inserted after preparing, so only the write step can notice them. c-2 is
    // deleted, c-3 holds Cat's e-mail padded and upper-cased, c-4 is merged into c-1, and c-5 and
    // c-6 hold Eve's phone and e-mail.
    app.exec("INSERT INTO contacts (id,workspace_id,first_name,last_name,display_name,email,currency_code,"
             "consent_state,deleted_at,created_at,updated_at) VALUES "
             "('c-1','local','Old','One','Old One',NULL,'MYR','unknown',NULL,1,1),"
             "('c-2','local','Old','Two','Old Two',NULL,'MYR','unknown',7,1,1),"
             "('c-3','local','Old','Three','Old Three',' CAT@X.com ','MYR','unknown',NULL,1,1),"
             "('c-5','local','Old','Five','Old Five',NULL,'MYR','unknown',NULL,1,1),"
             "('c-6','local','Old','Six','Old Six','EVE@x.com','MYR','unknown',NULL,1,1);"
             "INSERT INTO contacts (id,workspace_id,first_name,last_name,display_name,email,currency_code,"
             "consent_state,merged_into_contact_id,created_at,updated_at) VALUES "
             "('c-4','local','Old','Four','Old Four','dan@x.com','MYR','unknown','c-1',1,1);"
             "INSERT INTO contact_identifiers (id,contact_id,identifier_type,raw_value,normalized_value,is_primary,"
             "created_at) VALUES ('i-1','c-1','phone','+60123456701','+60123456701',1,1),"
             "('i-2','c-2','phone','+60123456702','+60123456702',1,1),"
             "('i-5','c-5','phone','+60123456705','+60123456705',1,1)");
    run_started_import(app, staged->session.id, row_by_row);
    return import_outcome(app);
  };
  const std::string row_by_row = run_once(true);
  EXPECT_EQ(run_once(false), row_by_row);
  // Ann fails on c-1's phone, Cat on c-3's e-mail and Eve on both. Ben and Dan import because c-2
  // is deleted and c-4 merged, and Fay meets no one.
  EXPECT_THAT(row_by_row, ::testing::HasSubstr("1:failed:ROW_WRITE_FAILED:- | 2:imported:-:Ben Ong | "
                                               "3:failed:ROW_WRITE_FAILED:- | 4:imported:-:Dan Lim | "
                                               "5:failed:ROW_WRITE_FAILED:- | 6:imported:-:Fay Ng"));
}

TEST_F(ImportJob, ATakenPhoneNamesItsLowestLiveContactAsRowByRow) {
  // After the preparation two live contacts hold the new row's phone: c-1, which no row of the
  // batch updates, and c-2, which the first row updates. The row path names the lower id, c-1,
  // so the new row fails alone and the batch stays set-based; naming c-2 would send the whole
  // batch row by row (run_started_import counts the set-based batches).
  const auto run_once = [](bool row_by_row) {
    lumapost::testing::TestApp app;
    // c-2 exists before preparing, so row 1 matches it by e-mail and is prepared as its update.
    app.exec("INSERT INTO contacts (id,workspace_id,first_name,last_name,display_name,email,currency_code,"
             "consent_state,created_at,updated_at) VALUES "
             "('c-2','local','Old','Two','Old Two','two@x.com','MYR','unknown',1,1)");
    auto staged = stage_pasted_import(*app.state->db, *app.clock,
                                      StagePasteInput{"First,Last,Phone,Email\n"
                                                      "New,Two,+60123456702,two@x.com\n"
                                                      "Ann,Lee,+60123456709,\n"
                                                      "Ben,Ong,+60123456703,\n",
                                                      std::nullopt});
    EXPECT_THAT(staged, IsOk());
    if (!staged) return std::string();
    const TextMap mapping = {{"first_name", "First"}, {"last_name", "Last"}, {"phone", "Phone"}, {"email", "Email"}};
    EXPECT_THAT(prepare_import_rows(*app.state->db, *app.clock, PrepareImportInput{staged->session.id, mapping, "update"}),
                IsOk());
    // c-1's identifier is the newer one (created_at 2 against 1), so the choice follows the
    // contact id, not the age of the identifier.
    app.exec("INSERT INTO contacts (id,workspace_id,first_name,last_name,display_name,currency_code,consent_state,"
             "created_at,updated_at) VALUES ('c-1','local','Old','One','Old One','MYR','unknown',1,1);"
             "INSERT INTO contact_identifiers (id,contact_id,identifier_type,raw_value,normalized_value,is_primary,"
             "created_at) VALUES ('i-2','c-2','phone','+60123456709','+60123456709',1,1),"
             "('i-1','c-1','phone','+60123456709','+60123456709',1,2)");
    run_started_import(app, staged->session.id, row_by_row);
    return import_outcome(app);
  };
  const std::string row_by_row = run_once(true);
  EXPECT_EQ(run_once(false), row_by_row);
  EXPECT_THAT(row_by_row, ::testing::HasSubstr("1:imported:-:New Two | 2:failed:ROW_WRITE_FAILED:- | "
                                               "3:imported:-:Ben Ong"));
}

// Every update row is written and audited, but one that changes none of the searched texts keeps
// its contact's search entry (and its phone's) as it was; a change of a name or the e-mail renews it.
// Each row matches its own contact (c-1 ... by phone), all in one batch.
TEST_F(ImportJob, AnUpdateThatChangesNoSearchedTextKeepsItsSearchEntry) {
  struct Case {
    const char* name;
    const char* cells;  // First,Last,Score,Tags,Source,Email,Note after the phone
    bool renews_entry;
  };
  // renews_entry is true only for the last name and the e-mail, the texts behind the entry's title
  // and subtitle. Score, tags, a note and lead source leave the entry in place.
  const std::vector<Case> cases = {
      {"same values", "Zed,Tan,3,VIP,,zed@x.com,", false},
      {"tag in other case, names not given", ",,3,vip,,,", false},
      {"lead source it already has", "Zed,Tan,,,Expo,,", false},
      {"other last name", "Zed,Teo,3,VIP,,,", true},
      {"other value", "Zed,Tan,4,VIP,,,", false},
      {"new membership", "Zed,Tan,3,VIP;Gold,,,", false},
      {"a note", "Zed,Tan,3,VIP,,,Called", false},
      {"other lead source", "Zed,Tan,3,VIP,Fair,,", false},
      {"other e-mail", "Zed,Tan,3,VIP,,zed@y.com,", true},
  };
  const TextMap mapping = {{"first_name", "First"}, {"last_name", "Last"},   {"phone", "Phone"},
                           {"custom:score", "Score"}, {"tags", "Tags"},       {"lead_source", "Source"},
                           {"email", "Email"},      {"note", "Note"}};
  // For the nine cases this gives +60129990000 to +60129990008.
  const auto phone = [](std::size_t i) { return "+6012999000" + std::to_string(i); };
  for (const bool row_by_row : {true, false}) {
    SCOPED_TRACE(row_by_row ? "row by row" : "set-based");
    lumapost::testing::TestApp app;
    app.exec("INSERT INTO contact_custom_field_definitions (id,workspace_id,field_key,label,field_type) "
             "VALUES ('f-score','local','score','Score','number');"
             "INSERT INTO lead_sources (id,workspace_id,name,is_builtin,created_at) VALUES ('s-expo','local','Expo',0,1);"
             "INSERT INTO tags (id,workspace_id,name,color,created_at) VALUES ('t-vip','local','VIP','#000000',1)");
    std::string content = "Phone,First,Last,Score,Tags,Source,Email,Note\n";
    for (std::size_t i = 0; i < cases.size(); ++i) {
      // The SQL literal for contact i, e.g. 'c-3'.
      const std::string id = "'c-" + std::to_string(i) + "'";
      // Only the first contact holds the e-mail its row names.
      const std::string email = i == 0 ? "'zed@x.com'" : "NULL";
      app.exec("INSERT INTO contacts (id,workspace_id,first_name,last_name,display_name,email,currency_code,"
               "consent_state,source_id,created_at,updated_at) VALUES (" + id + ",'local','Zed','Tan','Zed Tan'," +
               email + ",'MYR','unknown','s-expo',1,1);"
               "INSERT INTO contact_identifiers (id,contact_id,identifier_type,raw_value,normalized_value,"
               "country_code,is_primary,created_at) VALUES ('i-" + std::to_string(i) + "'," + id + ",'phone','" +
               phone(i) + "','" + phone(i) + "','60',1,1);"
               "INSERT INTO contact_tags (contact_id,tag_id,created_at) VALUES (" + id + ",'t-vip',1);"
               "INSERT INTO contact_custom_field_values (contact_id,field_definition_id,value_json,updated_at) "
               "VALUES (" + id + ",'f-score','3.0',1)");
      content += phone(i) + "," + cases[i].cells + "\n";
    }
    // Reads the entry's rowid, so a renewed entry shows as a changed value.
    const auto entry = [&app](std::size_t i) {
      return app.text("SELECT entry_rowid FROM contact_search_entries WHERE contact_id='c-" + std::to_string(i) + "'");
    };
    std::vector<std::string> entries;
    std::vector<std::string> phone_entries;
    for (std::size_t i = 0; i < cases.size(); ++i) {
      entries.push_back(entry(i));
      phone_entries.push_back(app.text("SELECT entry_rowid FROM contact_phone_entries WHERE identifier_id='i-" +
                                       std::to_string(i) + "'"));
    }
    // The entries were read before the import so they can be compared after it.
    ASSERT_NO_FATAL_FAILURE(import_pasted_updates(app, content, mapping, row_by_row));

    const auto n = static_cast<std::int64_t>(cases.size());
    // Every row counts as written (preparing counted each row once already).
    EXPECT_EQ(app.text("SELECT status||' '||imported_rows||'/'||failed_rows||'/'||processed_rows FROM import_sessions"),
              "completed " + std::to_string(n) + "/0/" + std::to_string(2 * n));
    for (std::size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(cases[i].name);
      const std::string id = "'c-" + std::to_string(i) + "'";
      EXPECT_EQ(app.text("SELECT status||' '||imported_contact_id FROM import_rows WHERE row_number=" +
                         std::to_string(i + 1)),
                "imported c-" + std::to_string(i));
      EXPECT_EQ(app.count("SELECT count(*) FROM audit_events WHERE event_type='contact_import.updated' AND "
                          "entity_id=" + id),
                1);
      // Every contact's updated_at moves past 1, including the rows that changed no searched text.
      EXPECT_EQ(app.count("SELECT updated_at>1 FROM contacts WHERE id=" + id), 1);
      // Equal rowids mean the entry was kept; a renewed one has a new rowid.
      EXPECT_EQ(entry(i) == entries[i], !cases[i].renews_entry);
      // The entry holds the contact's texts either way.
      EXPECT_EQ(app.count("SELECT count(*) FROM contact_search_entries e JOIN search_index s ON s.rowid=e.entry_rowid "
                          "JOIN contacts c ON c.id=e.contact_id WHERE e.contact_id=" + id +
                          " AND s.title=c.display_name AND s.subtitle=coalesce(c.email,'')"),
                1);
      // No case changes the phone, so each phone entry keeps its rowid.
      EXPECT_EQ(app.count("SELECT count(*) FROM contact_phone_entries WHERE identifier_id='i-" + std::to_string(i) +
                          "' AND entry_rowid=" + phone_entries[i]),
                1);
    }
  }
}

// A re-imported row that changes nothing but updated_at is written apart from the others: a value
// that differs from the stored one only in letter case, or one given for an empty column, must
// still count as a change.
TEST_F(ImportJob, AnUpdateDifferingOnlyInCaseOrAnEmptyColumnIsWritten) {
  struct Case {
    const char* name;
    const char* cells;     // First,Last,Company,Title after the phone
    const char* expected;  // first|last|display|company|title afterwards
  };
  // The stored contact is zed Tan at Acme with no title. A case-only change replaces the stored
  // value, an empty cell leaves Acme, and Boss fills the empty title.
  const std::vector<Case> cases = {
      {"same values", "zed,Tan,Acme,", "zed|Tan|zed Tan|Acme|-"},
      {"first name in other case", "Zed,Tan,Acme,", "Zed|Tan|Zed Tan|Acme|-"},
      {"company in other case", "zed,Tan,ACME,", "zed|Tan|zed Tan|ACME|-"},
      {"a title for an empty one", "zed,Tan,,Boss", "zed|Tan|zed Tan|Acme|Boss"},
  };
  const TextMap mapping = {{"first_name", "First"}, {"last_name", "Last"},    {"phone", "Phone"},
                           {"company", "Company"},   {"job_title", "Title"}};
  const auto phone = [](std::size_t i) { return "+6012999000" + std::to_string(i); };
  for (const bool row_by_row : {true, false}) {
    SCOPED_TRACE(row_by_row ? "row by row" : "set-based");
    lumapost::testing::TestApp app;
    std::string content = "Phone,First,Last,Company,Title\n";
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const std::string id = "'c-" + std::to_string(i) + "'";
      app.exec("INSERT INTO contacts (id,workspace_id,first_name,last_name,display_name,company,currency_code,"
               "consent_state,source_id,created_at,updated_at) VALUES (" + id + ",'local','zed','Tan','zed Tan',"
               "'Acme','MYR','unknown','source-manual',1,1);"
               "INSERT INTO contact_identifiers (id,contact_id,identifier_type,raw_value,normalized_value,"
               "country_code,is_primary,created_at) VALUES ('i-" + std::to_string(i) + "'," + id + ",'phone','" +
               phone(i) + "','" + phone(i) + "','60',1,1)");
      content += phone(i) + "," + cases[i].cells + "\n";
    }
    ASSERT_NO_FATAL_FAILURE(import_pasted_updates(app, content, mapping, row_by_row));
    for (std::size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(cases[i].name);
      EXPECT_EQ(app.text("SELECT first_name||'|'||last_name||'|'||display_name||'|'||company||'|'||"
                         "coalesce(job_title,'-') FROM contacts WHERE id='c-" + std::to_string(i) + "'"),
                cases[i].expected);
      // updated_at advances for all four, including "same values", which changes nothing else.
      EXPECT_EQ(app.count("SELECT updated_at>1 FROM contacts WHERE id='c-" + std::to_string(i) + "'"), 1);
    }
  }
}

TEST_F(ImportJob, AnUpdateReplacesThePrimaryPhoneElseTheOldestElseAddsOne) {
  // Each row matches its contact by e-mail and brings a new number: c-1 holds an older phone and
  // a primary one, c-2 two phones of which none is primary, c-3 none.
  for (const bool row_by_row : {true, false}) {
    SCOPED_TRACE(row_by_row ? "row by row" : "set-based");
    lumapost::testing::TestApp app;
    // c-2's i-2a was inserted after i-2b but carries the earlier created_at, which separates age
    // from insertion order.
    app.exec("INSERT INTO contacts (id,workspace_id,first_name,last_name,display_name,email,currency_code,"
             "consent_state,created_at,updated_at) VALUES "
             "('c-1','local','One','A','One A','one@x.com','MYR','unknown',1,1),"
             "('c-2','local','Two','B','Two B','two@x.com','MYR','unknown',1,1),"
             "('c-3','local','Three','C','Three C','three@x.com','MYR','unknown',1,1);"
             "INSERT INTO contact_identifiers (id,contact_id,identifier_type,raw_value,normalized_value,is_primary,"
             "created_at) VALUES ('i-1a','c-1','phone','+60120000001','+60120000001',0,1),"
             "('i-1b','c-1','phone','+60120000002','+60120000002',1,2),"
             "('i-2b','c-2','phone','+60120000004','+60120000004',0,3),"
             "('i-2a','c-2','phone','+60120000003','+60120000003',0,2)");
    ASSERT_NO_FATAL_FAILURE(import_pasted_updates(app,
                                                  "First,Last,Phone,Email\n"
                                                  "One,A,+60129990001,one@x.com\n"
                                                  "Two,B,+60129990002,two@x.com\n"
                                                  "Three,C,+60129990003,three@x.com\n",
                                                  {{"first_name", "First"}, {"last_name", "Last"},
                                                   {"phone", "Phone"}, {"email", "Email"}},
                                                  row_by_row));
    // CASE prints "new" for an identifier the import created, since only the seeded ids start with
    // "i-".
    EXPECT_EQ(app.text("SELECT group_concat(x,' ') FROM (SELECT contact_id||':'||(CASE WHEN id LIKE 'i-%' THEN id "
                       "ELSE 'new' END)||':'||normalized_value||':'||is_primary AS x FROM contact_identifiers "
                       "ORDER BY contact_id,normalized_value)"),
              "c-1:i-1a:+60120000001:0 c-1:i-1b:+60129990001:1 c-2:i-2b:+60120000004:0 "
              "c-2:i-2a:+60129990002:1 c-3:new:+60129990003:1");
  }
}

TEST_F(ImportJob, CheckpointsCarryTheTotalsOfEarlierBatchesAndRuns) {
  exec("INSERT INTO contact_custom_field_definitions (id,workspace_id,field_key,label,field_type) "
       "VALUES ('f-score','local','score','Score','number')");
  std::string content = "Name,Phone,Score\n";
  for (int i = 0; i < 450; ++i) {
    // Rows i=10, 250 and 420 fall in the first, second and third batch of 200.
    const bool bad = i == 10 || i == 250 || i == 420;  // one failing row in each batch
    content += "N" + std::to_string(i) + ",+6012" + std::to_string(3'000'000 + i) + "," + (bad ? "many" : "1") + "\n";
  }
  stage_and_prepare(content, {{"display_name", "Name"}, {"phone", "Phone"}, {"custom:score", "Score"}});
  start_running();
  replace_between_import_batches_hook_for_testing(
      [this] { exec("UPDATE jobs SET pause_requested=1 WHERE id='" + job_id_ + "'"); });
  // The first run stops after its first batch with one failed and 199 imported rows.
  EXPECT_EQ(run(), JobOutcome::paused());
  // A new run counts what the earlier one left, then carries its totals on.
  replace_between_import_batches_hook_for_testing({});
  exec("UPDATE jobs SET pause_requested=0; UPDATE import_sessions SET status='queued'");
  EXPECT_EQ(run(), JobOutcome::completed());
  // The second run resumes at row 201 and carries on the first run's totals: 2 and 398 after row
  // 400, 3 and 447 after row 450.
  EXPECT_EQ(checkpoints(), R"(200:{"lastRow":200,"failed":1,"imported":199} )"
                           R"(400:{"lastRow":400,"failed":2,"imported":398} )"
                           R"(450:{"lastRow":450,"failed":3,"imported":447})");
  EXPECT_EQ(session_line(), "completed 447/0/3");
  // Progress counts every processed row, failed ones included: 447 + 3 = 450.
  EXPECT_EQ(text("SELECT progress_current FROM jobs"), "450");
}

TEST_F(ImportJob, AnUnreadablePayloadFailsForGood) {
  // No jobs row exists for job-x, so these outcomes come from the payload alone.
  job_id_ = "job-x";
  const JobFailure bad_payload{false, "INVALID_JOB_PAYLOAD", "The stored import payload is invalid."};
  const JobFailure bad_session{false, "INVALID_JOB_PAYLOAD", "The stored import session is invalid."};
  // The payload "{}" has no sessionId and is refused with the payload message.
  EXPECT_EQ(run_contact_import_job(state_, JobContext{job_id_, "contact_import", "{}"}),
            JobOutcome::failed(bad_payload));
  // A sessionId of only spaces is refused with the session message. Both failures share one code
  // and have false as their first field.
  EXPECT_EQ(run_contact_import_job(state_, JobContext{job_id_, "contact_import", R"({"sessionId":"  "})"}),
            JobOutcome::failed(bad_session));
}

}  // namespace
}  // namespace lumapost::imports
