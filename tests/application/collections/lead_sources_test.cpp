/*
 * Runs the lead-source operations (save, archive, list, load) against a migrated database that
 * already holds the builtins "Contact import" (id source-import) and "Manual entry" (id
 * source-manual). The fixture's save and archive helpers advance the clock by 1000 ms after each
 * call, so a test reads now_ms just before a call to learn the time that call writes. Tests check
 * the returned values, the rows read back by SQL, the audit events, and the fake sync pass's
 * counters: how often it ran and how often it ran under the lock.
 */
#include "application/collections/lead_sources.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "application/collections/collections_test_support.h"
#include "fakes/fake_contact_sync_pass.h"
#include "support/expected_matchers.h"

namespace lumapost::collections {
namespace {

using ::lumapost::testing::AuditRow;
using ::lumapost::testing::IsError;
using ::lumapost::testing::IsErrorKind;
using ::lumapost::testing::IsOk;
using ::lumapost::testing::repeat;

class LeadSources : public ::lumapost::testing::CollectionsDbTest {
 protected:
  // A null id creates a source and a value renames that source. The result is returned unchanged,
  // and the clock moves on afterwards so the next write gets a later time.
  Result<LeadSource> save(std::optional<std::string> id, std::string name) {
    auto saved = save_lead_source_record(db_.database(), {std::move(id), std::move(name)}, clock_);
    clock_.advance(1000);
    return saved;
  }
  // A failed save is recorded without stopping the test, and an empty id is returned so the test
  // can go on.
  std::string create(std::string name) {
    auto saved = save(std::nullopt, std::move(name));
    EXPECT_THAT(saved, IsOk());
    return saved ? saved->id : std::string();
  }
  // confirmed defaults to true; the refusals test shows that false is rejected before the id is
  // looked up.
  Status archive(const std::string& id, bool confirmed = true) {
    auto done = archive_lead_source_record(db_.database(), {id, confirmed}, clock_);
    clock_.advance(1000);
    return done;
  }
  // Returns the names in list order. If listing fails, an empty vector is returned after the
  // failed expectation is recorded.
  std::vector<std::string> names(bool include_archived) {
    std::vector<std::string> out;
    auto listed = list_lead_source_records(*db_, include_archived);
    EXPECT_THAT(listed, IsOk());
    if (listed) {
      for (const auto& source : *listed) out.push_back(source.name);
    }
    return out;
  }

  ::lumapost::testing::FakeContactSyncPass sync_;
};

TEST_F(LeadSources, CreateRenameAndArchiveEachAuditOnceAndRunTheSyncPassWithTheLockFree) {
  // Read before save, because the helper advances the clock only after the write.
  const std::int64_t created_at = clock_.now_ms();
  const auto created = save(std::nullopt, "  Walk-in  ");
  ASSERT_THAT(created, IsOk());
  // The surrounding blanks are trimmed from the stored name.
  EXPECT_EQ(*created, (LeadSource{created->id, "Walk-in", std::nullopt, false, false}));
  EXPECT_EQ(sync_.calls(), 1);

  const std::int64_t archived_at = clock_.now_ms();
  ASSERT_THAT(archive(created->id), IsOk());
  EXPECT_EQ(names(false), (std::vector<std::string>{"Contact import", "Manual entry"}));
  // count returns the first column. Here that column is a comparison, and it yields 1 only if
  // archiving set archived_at and updated_at to the same archive time.
  EXPECT_EQ(count("SELECT archived_at = updated_at AND archived_at = " + std::to_string(archived_at) +
                   " FROM lead_sources WHERE id = '" + created->id + "'"),
            1);

  // A rename brings an archived source back.
  const std::int64_t renamed_at = clock_.now_ms();
  const auto renamed = save(created->id, "Walk in");
  ASSERT_THAT(renamed, IsOk());
  EXPECT_EQ(*renamed, (LeadSource{created->id, "Walk in", std::nullopt, false, false}));
  // The rename clears the archive but keeps the original creation time.
  EXPECT_EQ(count("SELECT created_at FROM lead_sources WHERE id = '" + created->id + "'"), created_at);

  EXPECT_EQ(audit_rows(), (std::vector<AuditRow>{{"lead_source.saved", "lead_source", created->id, "{}", created_at},
                                                 {"lead_source.archived", "lead_source", created->id, "{}", archived_at},
                                                 {"lead_source.saved", "lead_source", created->id, "{}", renamed_at}}));
  // GROUP BY gives one row per distinct category, so a single "contact" means every audit row
  // shares that category.
  EXPECT_EQ(column("SELECT event_category FROM audit_events GROUP BY event_category"),
            std::vector<std::string>{"contact"});
  EXPECT_EQ(sync_.calls(), 3);
  // Every sync pass ran after the lock was released.
  EXPECT_EQ(sync_.calls_under_lock(), 0);
}

TEST_F(LeadSources, RefusalsWriteNothingAndRunNoSyncPass) {
  const std::string walk_in = create("Walk-in");
  const std::string gone = create("Gone");
  ASSERT_THAT(archive(gone), IsOk());
  const auto audit_before = audit_rows();
  const int calls_before = sync_.calls();

  struct Case {
    const char* name;
    std::optional<std::string> id;
    std::string source_name;
    ErrorKind kind;
    const char* detail;  // nullptr: no detail
  };
  // Active names clash regardless of case, but archived names clash only on an exact byte match.
  // Renaming source-manual to its own name reaches the builtin refusal, while "walk-in" is
  // reported as taken, so the duplicate check runs first.
  const Case cases[] = {
      {"BlankName", {}, " \t ", ErrorKind::kValidation, kLeadSourceNameInvalid},
      {"NameOf81Characters", {}, repeat("n", 81), ErrorKind::kValidation, kLeadSourceNameInvalid},
      {"ActiveNameInOtherCase", {}, "WALK-IN", ErrorKind::kConflict, kLeadSourceNameTaken},
      {"ArchivedNameByteForByte", {}, "Gone", ErrorKind::kConflict, kLeadSourceNameTaken},
      {"RenameToArchivedNameByteForByte", walk_in, "Gone", ErrorKind::kConflict, kLeadSourceNameTaken},
      {"RenameUnknown", "missing", "Other", ErrorKind::kNotFound, nullptr},
      {"RenameBuiltin", "source-manual", "Manual entry", ErrorKind::kConflict, kBuiltinCannotBeRenamed},
      {"RenameBuiltinToActiveNameIsADuplicate", "source-manual", "walk-in", ErrorKind::kConflict,
       kLeadSourceNameTaken},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto saved = save(c.id, c.source_name);
    // A null detail checks only the error kind.
    if (c.detail == nullptr) {
      EXPECT_THAT(saved, IsErrorKind(c.kind));
    } else {
      EXPECT_THAT(saved, IsError(c.kind, c.detail));
    }
  }
  // For an unknown id, the missing confirmation is reported instead of not-found, so confirmation
  // is checked before the lookup.
  EXPECT_THAT(archive("missing", false), IsError(ErrorKind::kValidation, kArchivalNeedsConfirmation));
  EXPECT_THAT(archive("missing"), IsErrorKind(ErrorKind::kNotFound));
  EXPECT_THAT(archive("source-import"), IsError(ErrorKind::kConflict, kBuiltinCannotBeArchived));

  EXPECT_EQ(audit_rows(), audit_before);
  EXPECT_EQ(sync_.calls(), calls_before);
  // None of the refusals changed a row: "Gone" is still archived and listed last.
  EXPECT_EQ(names(true), (std::vector<std::string>{"Contact import", "Manual entry", "Walk-in", "Gone"}));
}

TEST_F(LeadSources, NamesAreTrimmedAndCountedInCharacters) {
  // Each repeated unit is three bytes, and the 80/81 boundary below shows that the limit counts it
  // as one character.
  const std::string eighty_wide = repeat("\xE4\xB8\xAD", 80);
  EXPECT_THAT(save(std::nullopt, " " + eighty_wide + " "), IsOk());
  EXPECT_THAT(save(std::nullopt, repeat("a", 80)), IsOk());
  EXPECT_THAT(save(std::nullopt, repeat("\xE4\xB8\xAD", 81)), IsError(ErrorKind::kValidation, kLeadSourceNameInvalid));
  // An exact match on the stored name shows that both padding blanks were trimmed.
  EXPECT_EQ(count("SELECT count(*) FROM lead_sources WHERE name = '" + eighty_wide + "'"), 1);
}

TEST_F(LeadSources, CaseOnlyRenamesAndNamesOfArchivedSourcesInOtherCaseAreAllowed) {
  const std::string walk_in = create("Walk-in");
  const auto renamed = save(walk_in, "WALK-IN");
  ASSERT_THAT(renamed, IsOk());
  EXPECT_EQ(renamed->name, "WALK-IN");
  ASSERT_THAT(archive(walk_in), IsOk());
  // "walk-in" is accepted because the archived "WALK-IN" blocks only the byte-identical name.
  EXPECT_THAT(save(std::nullopt, "walk-in"), IsOk());
  // Archiving again moves the archive time.
  const std::int64_t again = clock_.now_ms();
  ASSERT_THAT(archive(walk_in), IsOk());
  // Archiving a source that is already archived writes the new archive time.
  EXPECT_EQ(count("SELECT archived_at FROM lead_sources WHERE id = '" + walk_in + "'"), again);
}

TEST_F(LeadSources, OneHundredActiveSourcesStopCreatesButNotRenames) {
  std::string seed;
  for (int i = 0; i < 98; ++i) {
    seed += "INSERT INTO lead_sources (id, workspace_id, name, created_at) VALUES ('s" + std::to_string(i) +
            "', 'local', 'Source " + std::to_string(i) + "', 1);";
  }
  // The 98 seeded rows plus the 2 builtins make 100 active sources. "old" is archived and does not
  // count toward the limit.
  exec(seed + "INSERT INTO lead_sources (id, workspace_id, name, created_at, archived_at) "
              "VALUES ('old', 'local', 'Old', 1, 2);");
  // A new source would be the 101st active one, so the create is refused.
  EXPECT_THAT(save(std::nullopt, "One too many"), IsError(ErrorKind::kValidation, kLeadSourceLimitReached));
  EXPECT_THAT(save("s1", "Renamed"), IsOk());
  EXPECT_THAT(save("old", "Back again"), IsOk());
  // 98 + 2 + the revived "old" = 101, so the limit does not stop renames, even one that
  // reactivates a source.
  EXPECT_EQ(count("SELECT count(*) FROM lead_sources WHERE archived_at IS NULL"), 101);
}

TEST_F(LeadSources, AFailingSyncPassDoesNotChangeTheAnswer) {
  sync_.fail_with(AppError::internal("companion folder unreadable"));
  const auto created = save(std::nullopt, "Fair");
  ASSERT_THAT(created, IsOk());
  EXPECT_EQ(created->name, "Fair");
  EXPECT_THAT(archive(created->id), IsOk());
  // The failure is swallowed, but each operation still runs the pass once.
  EXPECT_EQ(sync_.calls(), 2);
}

TEST_F(LeadSources, ListPutsActiveBeforeArchivedAndBuiltinsFirst) {
  create("zeta");
  create("Alpha");
  const std::string old = create("beta");
  ASSERT_THAT(archive(old), IsOk());
  // Inserted by SQL as a builtin that is archived and carries a source key.
  exec("INSERT INTO lead_sources (id, workspace_id, name, is_builtin, created_at, source_key, archived_at) "
       "VALUES ('source-whatsapp', 'local', 'WhatsApp inbound', 1, 1, 'whatsapp_inbound', 1)");
  EXPECT_EQ(names(false), (std::vector<std::string>{"Contact import", "Manual entry", "Alpha", "zeta"}));
  // Builtins lead the active group, and within the archived group the archived builtin comes
  // before "beta".
  EXPECT_EQ(names(true), (std::vector<std::string>{"Contact import", "Manual entry", "Alpha", "zeta",
                                                   "WhatsApp inbound", "beta"}));
  EXPECT_THAT(load_lead_source(*db_, "source-whatsapp"),
              ::lumapost::testing::IsOkAndHolds(
                  LeadSource{"source-whatsapp", "WhatsApp inbound", "whatsapp_inbound", true, true}));
}

}  // namespace
}  // namespace lumapost::collections
