/*
 * Tests setup_application on a temporary folder unique to the process and the test. Options point
 * data_dir at a subfolder and turn the worker off. Cases check that each start creates the
 * database and adds its own startup integrity run, that a legacy attachment conflict stops the
 * start before any database file exists, and how app_error_to_setup_error words other errors.
 */
#include "app/setup.h"

#include <gtest/gtest.h>

#include <fstream>

#include "application/recovery/recovery.h"
#include "support/expected_matchers.h"

namespace lumapost {
namespace {
namespace fs = std::filesystem;
using ::lumapost::testing::IsOk;

class Setup : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name keeps each test's folder apart. remove_all clears anything left by an earlier
    // run with the same pid.
    dir_ = fs::temp_directory_path() / ("lp-setup-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  SetupOptions options() const {
    SetupOptions o;
    o.data_dir = dir_ / "data";
    o.start_worker = false;
    return o;
  }
  fs::path dir_;
};

TEST_F(Setup, FirstStartCreatesDatabaseAndOneStartupRun) {
  auto runtime = setup_application(options());
  ASSERT_THAT(runtime, IsOk());
  EXPECT_TRUE(fs::is_regular_file(dir_ / "data" / "lumapost.db"));
  auto run = load_latest_integrity_run(*(*runtime)->state);
  ASSERT_THAT(run, IsOk());
  EXPECT_EQ(run->trigger, "startup");
  // Releases the first runtime before the second start opens the same database.
  runtime->reset();
  // Every start adds its own row.
  auto second = setup_application(options());
  ASSERT_THAT(second, IsOk());
  auto db = (*second)->state->db->lock();
  auto rows = db->prepare("SELECT count(*) FROM integrity_runs WHERE trigger_type='startup'");
  ASSERT_TRUE(rows.has_value());
  ASSERT_TRUE(rows->step_row().has_value());
  // Two starts on one folder give exactly two startup rows.
  EXPECT_EQ(rows->column_int64(0), 2);
}

TEST_F(Setup, LegacyConflictStopsTheStartBeforeTheDatabase) {
  fs::create_directories(dir_ / "data" / "attachments");
  fs::create_directories(dir_ / "data" / "resources" / "attachments");
  std::ofstream(dir_ / "data" / "attachments" / "a.jpg") << "old";
  std::ofstream(dir_ / "data" / "resources" / "attachments" / "a.jpg") << "new";
  auto runtime = setup_application(options());
  ASSERT_FALSE(runtime.has_value());
  // The adoption's conflict text reaches the caller unchanged.
  EXPECT_EQ(app_error_to_setup_error(runtime.error()), "legacy attachment conflicts with managed backup storage");
  EXPECT_FALSE(fs::exists(dir_ / "data" / "lumapost.db"));
}

TEST(SetupErrorText, OtherErrorsKeepTheirOwnText) {
  // Integrity failures get a fixed prefix. Filesystem errors join their context and the system
  // message with ": ".
  EXPECT_EQ(app_error_to_setup_error(AppError::integrity_failed("x")), "database integrity check failed: x");
  EXPECT_EQ(app_error_to_setup_error(
                AppError::from_filesystem(std::make_error_code(std::errc::permission_denied), "move")),
            "move: Permission denied");
}

}  // namespace
}  // namespace lumapost
