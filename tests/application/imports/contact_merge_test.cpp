/*
 * Tests merging a source contact into a target. The fixture seeds a target, a source and a
 * bystander with tags, a list membership, notes, consent, suppression, a conversation, a deal, a
 * campaign recipient, phone identifiers and custom values, and the tests read rows back by SQL.
 * SyncPassProbe swaps in a sync pass that counts its runs, notes whether the database lock was
 * held, and returns a failure every time, so a successful merge shows it does not depend on that
 * pass. The tests cover what moves, is copied or stays, validation before any database work,
 * refusal of unavailable contacts, rollback, and the later effect on duplicates and lifecycle.
 */
#include "application/imports/contact_merge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/contacts/contact_audit.h"
#include "application/contacts/lifecycle.h"
#include "application/imports/duplicate_pairs.h"
#include "support/expected_matchers.h"
#include "support/seed_rows.h"
#include "support/test_app.h"

namespace lumapost::imports {
namespace {

using lumapost::testing::IsError;
using lumapost::testing::IsErrorKind;
using lumapost::testing::IsOk;
using ::testing::ElementsAre;

// Counts the contact-sync passes and whether each ran with the database lock free.
class SyncPassProbe {
 public:
  SyncPassProbe() {
    // The earlier pass is kept in previous_ and put back by the destructor, so the swap lasts
    // exactly as long as the probe.
    previous_ = contacts::replace_contact_sync_pass_for_testing([this](Database& database) -> Status {
      ++calls;
      // A failed try_lock means the database lock was still held while the pass ran.
      if (!database.try_lock()) ran_under_lock = true;
      return fail(AppError::internal("sync failed"));  // a failed pass must not fail the merge
    });
  }
  ~SyncPassProbe() { contacts::replace_contact_sync_pass_for_testing(std::move(previous_)); }

  int calls = 0;
  bool ran_under_lock = false;

 private:
  contacts::ContactSyncPass previous_;
};

// A target and a source with a little of everything a merge moves, copies or leaves.
class ContactMerge : public lumapost::testing::TestAppFixture {
 protected:
  // tgt and src share tag t-shared (created at 100 and 50), and src alone has t-src, also held by
  // bystander. src's identifier +60111 matches tgt's, while +60222 is its own. f-both has a value
  // on both contacts, while f-src is only on src. n-conv names src but as a conversation note.
  ContactMerge() {
    using namespace lumapost::testing;
    exec(seed_account_sql());
    exec("INSERT INTO contacts (id,workspace_id,first_name,last_name,display_name,company,job_title,email,"
         "consent_state,created_at,updated_at) VALUES "
         "('tgt','local','Ann','Lee','Ann Lee','Acme',NULL,'ann@x.com','opted_in',1,1),"
         "('src','local','Annie','Li','Annie Li','Other','CEO',NULL,'opted_out',1,1),"
         "('bystander','local','Bo','','Bo','',NULL,NULL,'unknown',1,1);");
    exec("INSERT INTO tags (id,workspace_id,name,created_at) VALUES ('t-shared','local','Shared',1),"
         "('t-src','local','Source only',1);"
         "INSERT INTO contact_tags (contact_id,tag_id,created_at) VALUES ('tgt','t-shared',100),"
         "('src','t-shared',50),('src','t-src',60),('bystander','t-src',70);"
         "INSERT INTO customer_lists (id,workspace_id,name,created_at,updated_at) VALUES ('l1','local','L',1,1);"
         "INSERT INTO customer_list_members (list_id,contact_id,added_at) VALUES ('l1','src',70);");
    exec("INSERT INTO notes (id,workspace_id,entity_type,entity_id,note_type,body,created_at,updated_at) VALUES "
         "('n-src','local','contact','src','general','Met at fair',1,1),"
         "('n-conv','local','conversation','src','general','Not a contact note',1,1);");
    exec("INSERT INTO consent_records (id,contact_id,account_id,normalized_destination,state,source,recorded_at) "
         "VALUES ('cr1','src','account-1','+60222','opted_out','manual',1);"
         "INSERT INTO suppression_entries (id,account_id,normalized_destination,reason,source,created_at,contact_id) "
         "VALUES ('se1','account-1','+60222','opt_out','manual',1,'src');");
    exec(seed_conversation_sql("conv1", "src") + seed_deal_sql("deal1", "src"));
    exec(seed_campaign_sql("camp1", "completed") + seed_recipient_sql("rcp1", "camp1", "sent", "src", "5"));
    exec("INSERT INTO contact_identifiers (id,contact_id,identifier_type,raw_value,normalized_value,is_primary,"
         "created_at) VALUES ('i-tgt','tgt','phone','0111','+60111',1,1),"
         "('i-src-shared','src','phone','+60 111','+60111',1,1),('i-src-own','src','phone','0222','+60222',1,2);");
    exec("INSERT INTO contact_custom_field_definitions (id,workspace_id,field_key,label,field_type) VALUES "
         "('f-both','local','size','Size','text'),('f-src','local','city','City','text');"
         "INSERT INTO contact_custom_field_values (contact_id,field_definition_id,value_json,updated_at) VALUES "
         "('tgt','f-both','\"M\"',1),('src','f-both','\"L\"',1),('src','f-src','\"Ipoh\"',1);");
  }

  // Defaults merge src into tgt with confirmation and no chosen fields.
  Result<MergeContactsResult> merge(std::vector<std::string> fields = {}, std::string target = "tgt",
                                    std::string source = "src", bool confirmed = true) {
    return merge_contact_records(*state_.db, {std::move(target), std::move(source), std::move(fields), confirmed},
                                 *clock_);
  }

  // Holds the database lock while reading and shows NULL as "<null>". A step error ends the list
  // early.
  std::vector<std::string> column(const std::string& sql) {
    std::vector<std::string> out;
    auto db = state_.db->lock();
    auto stmt = db->prepare(sql);
    EXPECT_THAT(stmt, IsOk());
    if (!stmt) return out;
    for (;;) {
      auto row = stmt->step();
      if (!row || !*row) return out;
      out.push_back(stmt->is_null(0) ? "<null>" : stmt->column_text(0));
    }
  }

  // Tests compare merge timestamps with this value, which relies on the clock not moving between
  // the merge and the check.
  std::string now() { return std::to_string(clock_->now_ms()); }
};

TEST_F(ContactMerge, FoldsTheSourceIntoTheTargetAndKeepsItMergedInTheTrash) {
  SyncPassProbe sync;
  auto merged = merge();
  ASSERT_THAT(merged, IsOk());
  EXPECT_EQ(merged->target_contact_id, "tgt");
  EXPECT_EQ(merged->source_contact_id, "src");
  // One new tag, one list, then the conversation, deal, consent record, suppression and note.
  EXPECT_EQ(merged->moved_records, 7);

  // The target keeps its own time of 100 for the shared tag instead of the source's 50, and the
  // tag it gained gets the merge time.
  EXPECT_THAT(column("SELECT tag_id||'@'||created_at FROM contact_tags WHERE contact_id='tgt' ORDER BY tag_id"),
              ElementsAre("t-shared@100", "t-src@" + now()));
  EXPECT_THAT(column("SELECT contact_id FROM customer_list_members ORDER BY contact_id"), ElementsAre("tgt"));
  EXPECT_EQ(count("SELECT count(*) FROM contact_tags WHERE contact_id='src'"), 0);
  EXPECT_THAT(column("SELECT entity_id FROM notes ORDER BY id"), ElementsAre("src", "tgt"));  // n-conv stays
  // group_concat gives exactly "tgt" only if every row in the table now belongs to the target.
  for (const char* table : {"consent_records", "suppression_entries", "conversations", "deals"}) {
    EXPECT_EQ(text(std::string("SELECT group_concat(contact_id) FROM ") + table), "tgt") << table;
  }
  // The campaign recipient stays on the source.
  EXPECT_EQ(text("SELECT contact_id FROM campaign_recipients WHERE id='rcp1'"), "src");

  // Phones: the shared number stays the target's own, the other comes over, not primary.
  EXPECT_THAT(column("SELECT raw_value||'/'||is_primary||'/'||length(id) FROM contact_identifiers "
                     "WHERE contact_id='tgt' ORDER BY created_at"),
              ElementsAre("0111/1/5", "0222/0/32"));
  // The shared number is dropped rather than duplicated. The own number is copied under a new
  // 32-character id and is not primary, while the target's row keeps id i-tgt (5 characters).
  EXPECT_EQ(count("SELECT count(*) FROM contact_identifiers WHERE contact_id='src'"), 0);
  // The copied identifier's created_at is the merge time instead of its old 2.
  EXPECT_EQ(text("SELECT created_at FROM contact_identifiers WHERE raw_value='0222'"), now());
  // Custom values: the target's own wins, gaps are filled, the source keeps its values.
  EXPECT_THAT(column("SELECT contact_id||':'||field_definition_id||'='||value_json FROM contact_custom_field_values "
                     "ORDER BY contact_id,field_definition_id"),
              ElementsAre("src:f-both=\"L\"", "src:f-src=\"Ipoh\"", "tgt:f-both=\"M\"", "tgt:f-src=\"Ipoh\""));

  // Target details are untouched but for the rebuilt name; its consent state stays.
  EXPECT_EQ(text("SELECT display_name||'|'||company||'|'||email||'|'||consent_state||'|'||updated_at "
                 "FROM contacts WHERE id='tgt'"),
            "Ann Lee|Acme|ann@x.com|opted_in|" + now());
  // The source is linked to the target and is archived, trashed and updated at the merge time.
  EXPECT_EQ(text("SELECT merged_into_contact_id||'|'||archived_at||'|'||deleted_at||'|'||updated_at "
                 "FROM contacts WHERE id='src'"),
            "tgt|" + now() + "|" + now() + "|" + now());
  // The source leaves contact_search_entries and the target keeps one entry.
  EXPECT_EQ(count("SELECT count(*) FROM contact_search_entries WHERE contact_id='src'"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM contact_search_entries WHERE contact_id='tgt'"), 1);

  // No fields were chosen, so source_fields_json is []; the history id is 36 characters.
  EXPECT_EQ(text("SELECT workspace_id||'|'||target_contact_id||'|'||source_contact_id||'|'||source_fields_json||'|'||"
                 "moved_counts_json||'|'||occurred_at||'|'||length(id) FROM contact_merge_history"),
            "local|tgt|src|[]|{\"movedRecords\":7}|" + now() + "|36");
  // Two events are written: one on the target naming the source and the count, and one on the
  // source naming the target.
  EXPECT_THAT(column("SELECT event_type||'|'||entity_type||'|'||entity_id||'|'||actor_type||'|'||occurred_at||'|'||"
                     "summary_json_redacted FROM audit_events WHERE event_type LIKE 'contact.merged%' ORDER BY rowid"),
              ElementsAre("contact.merged|contact|tgt|local_user|" + now() + "|{\"movedRecords\":7,\"sourceContactId\":\"src\"}",
                          "contact.merged_into|contact|src|local_user|" + now() + "|{\"targetContactId\":\"tgt\"}"));
  // The pass ran once with the lock free, and its failure still left the merge successful.
  EXPECT_EQ(sync.calls, 1);
  EXPECT_FALSE(sync.ran_under_lock);
}

TEST_F(ContactMerge, RefusesBadInputBeforeTouchingTheDatabase) {
  struct Case {
    const char* name;
    std::string target;
    std::string source;
    std::vector<std::string> fields;
    bool confirmed;
    const char* detail;
  };
  // Ids that are blank or 101 characters long are refused. display_name cannot be chosen, and
  // repeats, wrong case and other text are refused. Two unknown but equal ids get the same-contact
  // error, so validation runs before any lookup.
  const Case cases[] = {
      {"BlankTarget", "  ", "src", {}, true, "invalid identifier"},
      {"LongSource", "tgt", std::string(101, 's'), {}, true, "invalid identifier"},
      {"SameContact", "src", "src", {}, true, kMergeSameContact},
      {"Unconfirmed", "tgt", "src", {}, false, kMergeNeedsConfirmation},
      {"DisplayName", "tgt", "src", {"display_name"}, true, kInvalidMergeFields},
      {"Repeated", "tgt", "src", {"email", "company", "email"}, true, kInvalidMergeFields},
      {"WrongCase", "tgt", "src", {"Email"}, true, kInvalidMergeFields},
      {"SqlText", "tgt", "src", {"email; DROP TABLE x"}, true, kInvalidMergeFields},
      {"UnknownIdsStillValidatedFirst", "nobody", "nobody", {}, true, kMergeSameContact},
  };
  SyncPassProbe sync;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(merge(c.fields, c.target, c.source, c.confirmed), IsError(ErrorKind::kValidation, c.detail));
  }
  // A refused merge writes no history, no audit events and does not run the sync pass.
  EXPECT_EQ(count("SELECT count(*) FROM contact_merge_history"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM audit_events WHERE event_type LIKE 'contact.merged%'"), 0);
  EXPECT_EQ(sync.calls, 0);
}

TEST_F(ContactMerge, RefusesContactsThatAreNotLiveAndUnmerged) {
  // Adds a trashed contact and a contact in another workspace.
  exec("INSERT INTO workspaces (id,name,created_at,updated_at) VALUES ('other','Other',1,1);"
       "INSERT INTO contacts (id,workspace_id,display_name,created_at,updated_at,deleted_at) VALUES "
       "('trashed','local','T',1,1,5);"
       "INSERT INTO contacts (id,workspace_id,display_name,created_at,updated_at) VALUES ('foreign','other','F',1,1);");
  struct Case {
    const char* target;
    const char* source;
  };
  // Each pair has a trashed, unknown or foreign contact on one side.
  const Case cases[] = {{"tgt", "trashed"}, {"trashed", "src"}, {"tgt", "nobody"}, {"nobody", "src"}, {"tgt", "foreign"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " <- " + c.source);
    EXPECT_THAT(merge({}, c.target, c.source), IsError(ErrorKind::kConflict, kMergeContactsUnavailable));
  }
  // src still has both tags, so the refused merges moved nothing.
  EXPECT_EQ(count("SELECT count(*) FROM contact_tags WHERE contact_id='src'"), 2);

  // A merged source can take part in no further merge, as source or as target.
  ASSERT_THAT(merge(), IsOk());
  // After the merge, src is refused as target and as source alike.
  EXPECT_THAT(merge({}, "bystander", "src"), IsError(ErrorKind::kConflict, kMergeContactsUnavailable));
  EXPECT_THAT(merge({}, "src", "bystander"), IsError(ErrorKind::kConflict, kMergeContactsUnavailable));
  // Only the first merge left a history row.
  EXPECT_EQ(count("SELECT count(*) FROM contact_merge_history"), 1);
}

// An archived target is accepted, and bystander shares no tag, list or identifier with tgt.
TEST_F(ContactMerge, MergesIntoAnArchivedTargetAndContactsThatShareNothing) {
  exec("UPDATE contacts SET archived_at=3 WHERE id='tgt'");
  ASSERT_THAT(merge({}, "tgt", "bystander"), IsOk());
  // The target keeps its own archive time and is not trashed.
  EXPECT_EQ(text("SELECT archived_at||'|'||coalesce(deleted_at,'-') FROM contacts WHERE id='tgt'"), "3|-");
  // The bystander's tag was the one the target lacked: it now has it with the merge time.
  EXPECT_EQ(text("SELECT created_at FROM contact_tags WHERE contact_id='tgt' AND tag_id='t-src'"), now());
}

TEST_F(ContactMerge, KeepsEarlierArchiveTimesOfTheSource) {
  exec("UPDATE contacts SET archived_at=3 WHERE id='src'");
  ASSERT_THAT(merge(), IsOk());
  // The source's earlier archived_at of 3 is kept, and only deleted_at gets the merge time.
  EXPECT_EQ(text("SELECT archived_at||'|'||deleted_at FROM contacts WHERE id='src'"), "3|" + now());
}

TEST_F(ContactMerge, CopiesChosenFieldsAsStoredAndRebuildsTheDisplayName) {
  // Chosen fields are copied as stored, so the source's NULL email clears the target's.
  // custom_fields makes the source's f-both value replace the target's with the merge time.
  // company was not chosen and stays Acme, and the display name is rebuilt from the new first name
  // and the kept last name.
  ASSERT_THAT(merge({"email", "first_name", "job_title", "custom_fields"}), IsOk());
  EXPECT_EQ(text("SELECT display_name||'|'||first_name||'|'||last_name||'|'||coalesce(email,'<null>')||'|'||"
                 "job_title||'|'||company FROM contacts WHERE id='tgt'"),
            "Annie Lee|Annie|Lee|<null>|CEO|Acme");
  EXPECT_EQ(text("SELECT value_json||updated_at FROM contact_custom_field_values WHERE contact_id='tgt' AND "
                 "field_definition_id='f-both'"),
            "\"L\"" + now());
  // The chosen fields are stored in the order given.
  EXPECT_EQ(text("SELECT source_fields_json FROM contact_merge_history"),
            R"(["email","first_name","job_title","custom_fields"])");
}

TEST_F(ContactMerge, KeepsACustomOrOtherwiseBlankDisplayName) {
  struct Case {
    const char* name;
    const char* target_names;  // first_name, last_name, display_name, display_name_custom
    const char* source_names;  // first_name, last_name
    std::vector<std::string> fields;
    const char* display;
  };
  // A custom name (flag 1) is never rebuilt. Two blank copied names keep the previous name.
  // Copying a blank first name leaves "Lee" alone. A stale name with the flag at 0 is rebuilt to
  // "Ann Lee" even with no fields chosen.
  const Case cases[] = {
      {"CustomNameStays", "'Ann','Lee','Boss',1", "'Annie','Li'", {"first_name", "last_name"}, "Boss"},
      {"BlankNamesKeepThePreviousName", "'Ann','Lee','Ann Lee',0", "'',''", {"first_name", "last_name"}, "Ann Lee"},
      {"OneNameIsEnough", "'Ann','Lee','Ann Lee',0", "'','Li'", {"first_name"}, "Lee"},
      {"StaleNameIsRebuilt", "'Ann','Lee','Old',0", "'',''", {}, "Ann Lee"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own pair of contacts, so earlier merges do not affect later cases.
    const std::string target = std::string("t-") + c.name;
    const std::string source = std::string("s-") + c.name;
    exec("INSERT INTO contacts (id,workspace_id,first_name,last_name,display_name,display_name_custom,created_at,"
         "updated_at) VALUES ('" + target + "','local'," + c.target_names + ",1,1);"
         "INSERT INTO contacts (id,workspace_id,first_name,last_name,display_name,created_at,updated_at) VALUES ('" +
         source + "','local'," + c.source_names + ",'S',1,1);");
    ASSERT_THAT(merge(c.fields, target, source), IsOk());
    EXPECT_EQ(text("SELECT display_name FROM contacts WHERE id='" + target + "'"), c.display);
  }
}

TEST_F(ContactMerge, MovesAnAccountBoundIdentifierWithoutBreakingItsUniqueness) {
  exec("INSERT INTO contact_identifiers (id,contact_id,account_id,identifier_type,raw_value,normalized_value,"
       "is_primary,created_at) VALUES ('i-wa','src','account-1','whatsapp','60333','+60333',0,3)");
  ASSERT_THAT(merge(), IsOk());
  // The moved identifier keeps its account, its type and its non-primary flag.
  EXPECT_EQ(text("SELECT account_id||'|'||identifier_type||'|'||is_primary FROM contact_identifiers "
                 "WHERE contact_id='tgt' AND normalized_value='+60333'"),
            "account-1|whatsapp|0");
  EXPECT_EQ(count("SELECT count(*) FROM contact_phone_entries"), 2);  // the phone search follows the rows
}

TEST_F(ContactMerge, AFailureLeavesEverythingAsItWas) {
  // The temporary trigger makes the history insert abort, so the merge fails with a database
  // error.
  exec("CREATE TEMP TRIGGER refuse_history BEFORE INSERT ON contact_merge_history "
       "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  SyncPassProbe sync;
  EXPECT_THAT(merge({"email"}), IsErrorKind(ErrorKind::kDatabase));
  // Tags, identifiers, the source's merged and trashed marks, and the target's email are all as
  // seeded. No audit event was written and no sync pass ran.
  EXPECT_EQ(count("SELECT count(*) FROM contact_tags WHERE contact_id='src'"), 2);
  EXPECT_EQ(count("SELECT count(*) FROM contact_identifiers WHERE contact_id='src'"), 2);
  EXPECT_EQ(text("SELECT coalesce(merged_into_contact_id,'-')||coalesce(deleted_at,'-') FROM contacts WHERE id='src'"),
            "--");
  EXPECT_EQ(text("SELECT email FROM contacts WHERE id='tgt'"), "ann@x.com");
  EXPECT_EQ(count("SELECT count(*) FROM audit_events WHERE event_type LIKE 'contact.merged%'"), 0);
  EXPECT_EQ(sync.calls, 0);
}

TEST_F(ContactMerge, AMergedSourceLeavesTheDuplicatesAndCannotBeRestoredOrDeleted) {
  // Same phone and no e-mail: the two form one pair until the merge.
  auto before = list_duplicate_pairs(*state_.db, 1, 50);
  ASSERT_THAT(before, IsOk());
  EXPECT_EQ(before->total, 1);
  ASSERT_THAT(merge(), IsOk());
  auto after = list_duplicate_pairs(*state_.db, 1, 50);
  ASSERT_THAT(after, IsOk());
  // The merged source no longer forms a pair with anyone.
  EXPECT_EQ(after->total, 0);

  // The lifecycle calls take a locked connection, so the lock is held for the rest of the test.
  auto db = state_.db->lock();
  // Restore is refused even with confirmation given.
  EXPECT_THAT(contacts::restore_contact(*db, {"src", true}, *clock_),
              IsError(ErrorKind::kConflict, contacts::kMergedCannotRestore));
  EXPECT_THAT(contacts::archive_contact(*db, {"src", true}, *clock_),
              IsError(ErrorKind::kConflict, contacts::kMergedCannotRestore));
  // The source is kept by its campaign recipient row first; the target by the merge history.
  EXPECT_THAT(contacts::permanently_delete_contact(*db, {"src", true}, *clock_),
              IsError(ErrorKind::kConflict, contacts::kKeptByCampaign));
  // The target is kept because it appears in the merge history.
  EXPECT_THAT(contacts::permanently_delete_contact(*db, {"tgt", true}, *clock_),
              IsError(ErrorKind::kConflict, contacts::kKeptByMerge));
}

}  // namespace
}  // namespace lumapost::imports
