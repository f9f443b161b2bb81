#include "infrastructure/database/database.h"

#include <gtest/gtest.h>

#include <fstream>

#include "application/service/database_health.h"
#include "commands/core/core_json.h"
#include "fakes/fake_clock.h"
#include "infrastructure/database/default_rows.h"
#include "infrastructure/database/integrity.h"
#include "infrastructure/database/migrations.h"
#include "infrastructure/database/db_test_support.h"
#include "support/expected_matchers.h"
#include "support/schema_version.h"

namespace lumapost {
namespace {
using testing::current_schema_version;
using testing::healthy_database_reply;

using testing::FakeClock;
using testing::IsError;
using testing::IsErrorKind;
using testing::IsOk;
using testing::one;
using testing::rows;
using testing::ScratchFolder;

// One row with one column per default table, each folding that table's rows into text. Tables with
// several rows are ordered explicitly so the text is stable; rows() then joins the columns with
// "|".
constexpr const char* kDefaultRowsSnapshot =
    "SELECT (SELECT group_concat(id || ':' || name || ':' || created_at || ':' || updated_at) FROM workspaces),"
    " (SELECT group_concat(key || ':' || value_json || ':' || updated_at) FROM app_settings),"
    " (SELECT group_concat(workspace_id || ':' || unknown_consent_policy || ':' || opt_out_keywords_json || ':' || "
    "updated_at) FROM consent_settings),"
    " (SELECT group_concat(id || ':' || name || ':' || source_key || ':' || is_builtin || ':' || created_at || ':' || "
    "updated_at, ';') FROM (SELECT * FROM lead_sources ORDER BY id)),"
    " (SELECT group_concat(id || ':' || name || ':' || is_default || ':' || updated_at) FROM pipelines),"
    " (SELECT group_concat(id || ':' || name || ':' || color || ':' || sort_order || ':' || probability || ':' || "
    "updated_at, ';') FROM (SELECT * FROM pipeline_stages ORDER BY sort_order)),"
    " (SELECT group_concat(id || ':' || display_name || ':' || role || ':' || is_active || ':' || created_at) FROM "
    "local_profiles),"
    " (SELECT group_concat(workspace_id || ':' || active_profile_id || ':' || updated_at) FROM workspace_profile_context),"
    " (SELECT group_concat(app_lock_enabled || ':' || auto_lock_minutes || ':' || lock_on_minimize || ':' || updated_at)"
    " FROM privacy_settings),"
    " (SELECT group_concat(target || ':' || retention_days || ':' || is_enabled || ':' || updated_at, ';') FROM "
    "(SELECT * FROM retention_policies ORDER BY rowid))";

class OpenDatabaseTest : public ::testing::Test {
 protected:
  // Neither "nested" nor "data" exists yet, so open_database has to create both folders.
  std::filesystem::path db_path() const { return folder_.path() / "nested" / "data" / "lumapost.db"; }
  // Opens the database for the first time, runs `sql` on it and closes it again, so that the next
  // open meets what a user or a damaged file left behind.
  void first_open_with(const char* sql) {
    // The Database returned here goes out of scope when the method returns, which closes the file
    // before the test opens it again.
    auto opened = open_database(db_path(), clock_);
    ASSERT_THAT(opened, IsOk());
    testing::exec(*(*opened)->lock(), sql);
  }
  ScratchFolder folder_;
  // Every timestamp compared as text below is this start time, unless the test advances the clock.
  FakeClock clock_{1'767'225'600'000};
};

TEST_F(OpenDatabaseTest, FirstStartCreatesFolderMigratesAndWritesEveryDefaultRow) {
  auto opened = open_database(db_path(), clock_);
  ASSERT_THAT(opened, IsOk());
  EXPECT_TRUE(std::filesystem::exists(db_path()));
  auto c = (*opened)->lock();

  const auto migrations = rows(*c, "SELECT version || ':' || name FROM schema_migrations ORDER BY version");
  // One row per built-in migration, the same 51 that the built-in list holds.
  ASSERT_EQ(migrations.size(), 51u);
  EXPECT_EQ(migrations.front(), "1:initial");
  EXPECT_EQ(migrations[41], "42:campaign_notifications");
  EXPECT_EQ(migrations[43], "45:contact_search_indexes");
  EXPECT_EQ(migrations[44], "46:campaign_last_error_index");
  EXPECT_EQ(migrations[45], "47:contact_listing_indexes");
  EXPECT_EQ(migrations[46], "48:campaign_recipient_counts");
  EXPECT_EQ(migrations[47], "49:contact_search_entry_kept");
  EXPECT_EQ(migrations[48], "50:contact_phone_digit_sets");
  EXPECT_EQ(migrations[49], "51:lighter_write_triggers");
  EXPECT_EQ(migrations.back(), "52:trigger_value_lists");
  // Version 43 is never recorded, matching its absence from the list.
  EXPECT_EQ(one(*c, "SELECT count(*) FROM schema_migrations WHERE version = 43"), "0");

  // The fake clock's start time as text, expected in each created_at and updated_at.
  const std::string t = "1767225600000";
  // "|" separates tables (the snapshot's columns), while "," and ";" separate rows within a table;
  // stages come in sort_order and lead sources by id.
  EXPECT_EQ(one(*c, kDefaultRowsSnapshot),
            "local:My workspace:" + t + ":" + t + "|preferences:" + std::string(db::kDefaultPreferencesJson) + ":" + t +
                "|local:exclude:[]:" + t + "|source-import:Contact import:import:1:" + t + ":" + t +
                ";source-manual:Manual entry:manual:1:" + t + ":" + t + "|default-pipeline:Sales pipeline:1:" + t +
                "|default-pipeline-default-stage-new:New lead:green:0:10:" + t +
                ";default-pipeline-default-stage-contacted:Contacted:blue:1:25:" + t +
                ";default-pipeline-default-stage-interested:Interested:purple:2:45:" + t +
                ";default-pipeline-default-stage-quotation:Quotation:orange:3:65:" + t +
                ";default-pipeline-default-stage-negotiating:Negotiating:amber:4:80:" + t +
                ";default-pipeline-default-stage-won:Won:green:5:100:" + t +
                "|default-owner-profile:Owner:owner:1:" + t + "|local:default-owner-profile:" + t + "|0:15:1:" + t +
                "|message_content:365:0:" + t + ";audit_history:365:0:" + t + ";job_history:365:0:" + t);
  EXPECT_EQ(one(*c, "SELECT value_json FROM app_settings WHERE key = 'preferences'"),
            R"({"locale":"en","theme":"system","currency":"MYR","notifications":false,"unknownConsentPolicy":"exclude","dateFormat":"system","attachmentDownloadPolicy":"manual","launchAtStartup":false,"closeBehavior":"tray"})");
  EXPECT_EQ(one(*c, "SELECT singleton || ':' || revision FROM search_source_revision"), "1:1");
  // These checks read the settings on the connection that open_database handed back: WAL
  // journaling, foreign keys on, a 5000 ms busy timeout and temp_store 2, which SQLite uses for
  // memory.
  EXPECT_EQ(one(*c, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(one(*c, "PRAGMA foreign_keys"), "1");
  EXPECT_EQ(one(*c, "PRAGMA busy_timeout"), "5000");
  EXPECT_EQ(one(*c, "PRAGMA temp_store"), "2");
}

TEST_F(OpenDatabaseTest, HealthOfAFreshDatabaseIsHealthyAtTheCurrentVersion) {
  auto opened = open_database(db_path(), clock_);
  ASSERT_THAT(opened, IsOk());
  auto health = database_health(**opened);
  ASSERT_THAT(health, IsOk());
  // The reply is compared as JSON text with the shared expected reply for a healthy database.
  EXPECT_EQ(to_json_text(*health), healthy_database_reply());
}

TEST_F(OpenDatabaseTest, SecondOpenRunsNoMigrationAndChangesNoDefaultRow) {
  std::string first_rows, first_migrations;
  {
    auto opened = open_database(db_path(), clock_);
    ASSERT_THAT(opened, IsOk());
    auto c = (*opened)->lock();
    // Taken inside the block, so the first Database is closed before the reopen below.
    first_rows = one(*c, kDefaultRowsSnapshot);
    first_migrations = one(*c, "SELECT group_concat(version || ':' || applied_at) FROM schema_migrations");
  }
  // With the clock a minute later, any default row or migration record written again on reopen
  // would carry a new timestamp and change the snapshot.
  clock_.advance(60'000);
  auto reopened = open_database(db_path(), clock_);
  ASSERT_THAT(reopened, IsOk());
  auto c = (*reopened)->lock();
  EXPECT_EQ(one(*c, kDefaultRowsSnapshot), first_rows);
  EXPECT_EQ(one(*c, "SELECT group_concat(version || ':' || applied_at) FROM schema_migrations"), first_migrations);
}

TEST_F(OpenDatabaseTest, UsersChangesToDefaultRowsAreKept) {
  // Renames the workspace, removes every stage, archives the default pipeline and adds a second,
  // unarchived pipeline.
  ASSERT_NO_FATAL_FAILURE(first_open_with(
      "UPDATE workspaces SET name = 'Shop';"
      "DELETE FROM pipeline_stages; UPDATE pipelines SET archived_at = 5;"
      "INSERT INTO pipelines (id, workspace_id, name, is_default, created_at, updated_at)"
      " VALUES ('p2', 'local', 'Other', 0, 1, 1);"));
  auto reopened = open_database(db_path(), clock_);
  ASSERT_THAT(reopened, IsOk());
  auto c = (*reopened)->lock();
  // The renamed workspace is not reset to its default name.
  EXPECT_EQ(one(*c, "SELECT name FROM workspaces"), "Shop");
  // The first unarchived pipeline gets the stages; no other default pipeline is made.
  EXPECT_EQ(one(*c, "SELECT group_concat(id) FROM pipelines"), "default-pipeline,p2");
  // The default pipeline keeps its archive mark.
  EXPECT_EQ(one(*c, "SELECT archived_at FROM pipelines WHERE id = 'default-pipeline'"), "5");
  // The six stages go to p2, with ids built from its id; min(id) gives the alphabetically first of
  // them, "contacted".
  EXPECT_EQ(one(*c, "SELECT count(*) || ':' || min(id) FROM pipeline_stages WHERE pipeline_id = 'p2'"),
            "6:p2-default-stage-contacted");
}

TEST_F(OpenDatabaseTest, AllPipelinesArchivedGivesTheDefaultPipelineItsStagesBack) {
  ASSERT_NO_FATAL_FAILURE(
      first_open_with("UPDATE pipeline_stages SET archived_at = 7; UPDATE pipelines SET archived_at = 7;"));
  auto reopened = open_database(db_path(), clock_);
  ASSERT_THAT(reopened, IsOk());
  auto c = (*reopened)->lock();
  // The archived default pipeline row exists, so it is not inserted again; its ids are taken, so
  // the stages stay the archived ones.
  EXPECT_EQ(one(*c, "SELECT count(*) || ':' || archived_at FROM pipelines"), "1:7");
  // No unarchived stage exists after the reopen.
  EXPECT_EQ(one(*c, "SELECT count(*) FROM pipeline_stages WHERE archived_at IS NULL"), "0");
}

TEST_F(OpenDatabaseTest, ForeignKeyViolationFailsTheStartupCheckButHealthAnswers) {
  // With foreign key checks off, a tag that points at a workspace which does not exist can be
  // written.
  ASSERT_NO_FATAL_FAILURE(first_open_with(
      "PRAGMA foreign_keys = OFF;"
      "INSERT INTO tags (id, workspace_id, name, created_at) VALUES ('t1', 'nowhere', 'VIP', 1);"));
  EXPECT_THAT(open_database(db_path(), clock_),
              IsError(ErrorKind::kIntegrityFailed, "the local database failed its bounded startup integrity check"));

  // A plain connection skips open_database's startup check, so database_health can still run on
  // the same file and report the problem instead of failing.
  auto raw = db::Connection::open(db_path().string());
  ASSERT_THAT(raw, IsOk());
  Database database(std::move(*raw));
  auto health = database_health(database);
  ASSERT_THAT(health, IsOk());
  // The integrity text stays "ok" while the status asks for attention, so the broken reference is
  // reported apart from the integrity result.
  EXPECT_EQ(*health, (DatabaseHealth{"attention_required", current_schema_version(), "ok", 1}));
}

TEST_F(OpenDatabaseTest, AFileThatIsNotADatabaseIsReportedCorrupt) {
  std::filesystem::create_directories(db_path().parent_path());
  // 4096 bytes of 'x' where SQLite expects its file header.
  std::ofstream(db_path()) << std::string(4096, 'x');
  EXPECT_THAT(open_database(db_path(), clock_), IsErrorKind(ErrorKind::kDatabaseCorrupt));
}

TEST_F(OpenDatabaseTest, AnEmptyFileThatWasAlreadyThereIsRefusedAndLeftAsItIs) {
  std::filesystem::create_directories(db_path().parent_path());
  // Creates an empty file before the first open.
  std::ofstream{db_path()};
  auto opened = open_database(db_path(), clock_);
  ASSERT_THAT(opened, IsErrorKind(ErrorKind::kDatabaseCorrupt));
  const auto& cause = std::get<DatabaseError>(opened.error().payload()).context;
  EXPECT_NE(cause.find("is empty (0 bytes) and was not created by this start-up"), std::string::npos) << cause;
  // The file is still 0 bytes and no -wal file appeared, so the refused open wrote nothing next to
  // it.
  EXPECT_EQ(std::filesystem::file_size(db_path()), 0u);
  EXPECT_FALSE(std::filesystem::exists(db_path().string() + "-wal"));
}

TEST_F(OpenDatabaseTest, AFailureNamesTheStepAndTheOperatingSystemsCause) {
  // A folder where the file should be: SQLite cannot open it, and the OS says why.
  std::filesystem::create_directories(db_path());
  auto opened = open_database(db_path(), clock_);
  ASSERT_FALSE(opened);
  const auto& cause = std::get<DatabaseError>(opened.error().payload()).context;
  // The operating system's own wording for the failure is carried into the error context.
  EXPECT_NE(cause.find("(Is a directory)"), std::string::npos) << cause;
}

TEST_F(OpenDatabaseTest, AFolderThatCannotBeCreatedIsAFilesystemError) {
  std::filesystem::create_directories(folder_.path());
  // A regular file named "nested" stands where a folder must be created, so the folders cannot be
  // made.
  std::ofstream(folder_.path() / "nested") << "a file where the folder should be";
  EXPECT_THAT(open_database(db_path(), clock_), IsErrorKind(ErrorKind::kFilesystem));
}

TEST(IntegrityCheck, ReportsTheFirstQuickCheckLineOfADamagedDatabase) {
  ScratchFolder folder;
  const auto path = folder.path() / "damaged.db";
  std::filesystem::create_directories(folder.path());
  {
    auto c = db::Connection::open(path.string());
    ASSERT_THAT(c, IsOk());
    // 2000 rows on 4096-byte pages spread the table and its index over many pages, so the damaged
    // region below falls inside b-tree pages and not the header.
    testing::exec(**c,
                  "PRAGMA page_size = 4096; CREATE TABLE t (x TEXT); CREATE INDEX t_x ON t (x);"
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
                  " INSERT INTO t SELECT printf('%08d', i) FROM n;");
  }
  {
    // Overwrite the middle of the file, which holds b-tree pages of the table and its index.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    // Pages are 4096 bytes and numbered from 1, so this is byte 100 of page 7. The 2000 bytes
    // written from there stay inside that page.
    file.seekp(4096 * 6 + 100);
    const std::string garbage(2000, '\x7f');
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }
  auto c = db::Connection::open(path.string());
  ASSERT_THAT(c, IsOk());
  // Adds a schema_migrations table like the one a migrated database has, so the check runs on a
  // file shaped like the app's own.
  ASSERT_THAT((*c)->execute("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, name TEXT, "
                            "applied_at INTEGER)"),
              IsOk());
  auto health = check_database_integrity(**c);
  ASSERT_THAT(health, IsOk());
  EXPECT_EQ(health->status, "attention_required");
  // The integrity field holds what the quick check reported about the damage instead of "ok".
  EXPECT_NE(health->integrity, "ok");
}

}  // namespace
}  // namespace lumapost
