// The test application: the AppState a feature runs on, over a private in-memory database with the
// real migrations and default rows, wired to a fake clock, a recording desktop and a memory secure
// store, with helpers that run set-up SQL and read one value back. Transports are the test's own:
// none is registered.
//
//   TestApp app;
//   app.exec(seed_account_sql());
//   ASSERT_THAT(connect_account(*app.state, "account-1"), IsOk());
//   EXPECT_EQ(app.text("SELECT connection_state FROM messaging_accounts"), "connected");
//
// TestAppFixture is the same as a GoogleTest fixture base. For code that takes a db::Connection&
// and nothing else, use MigratedConnection (support/migrated_connection.h).
//
// Thread-safety: the state is as thread-safe as the program's; the helpers take the database lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "application/app_state.h"
#include "fakes/fake_clock.h"
#include "fakes/memory_secure_store.h"
#include "fakes/recording_desktop.h"

namespace lumapost::testing {

struct TestApp {
  // The database's default rows are written at `start_ms`, the clock's first reading.
  explicit TestApp(std::int64_t start_ms = FakeClock::kDefaultStartMs);

  std::shared_ptr<FakeClock> clock;
  std::shared_ptr<RecordingDesktop> desktop = std::make_shared<RecordingDesktop>();
  std::shared_ptr<MemorySecureStore> store = std::make_shared<MemorySecureStore>();
  std::unique_ptr<AppState> state = std::make_unique<AppState>();

  // Runs set-up SQL of the test (constant text, several statements allowed); a failure fails the test.
  void exec(std::string_view sql);
  // The first column of the query's one row, as a number / as text ("<null>" for NULL).
  std::int64_t count(std::string_view sql);
  std::string text(std::string_view sql);
  // The first column of every row, in the query's order, as text (NULL reads as "").
  std::vector<std::string> texts(std::string_view sql);

  // Adds `n` jobs of `status` to workspace 'local' (running ones under a worker's lease).
  void add_jobs(const std::string& status, int n);
  // Replaces the stored preferences document; `json` is a constant of the test, e.g.
  // R"({"closeBehavior":"quit"})" (missing members default).
  void set_preferences(const std::string& json);
  // The desktop.* audit rows, oldest first, as "type|workspace|entity type|entity id|actor|at|summary|id length".
  std::vector<std::string> audit_rows();
};

class TestAppFixture : public ::testing::Test {
 protected:
  explicit TestAppFixture(std::int64_t start_ms = FakeClock::kDefaultStartMs) : app_(start_ms) {}

  void exec(std::string_view sql) { app_.exec(sql); }
  std::int64_t count(std::string_view sql) { return app_.count(sql); }
  std::string text(std::string_view sql) { return app_.text(sql); }
  std::vector<std::string> texts(std::string_view sql) { return app_.texts(sql); }

  TestApp app_;
  AppState& state_ = *app_.state;
  std::shared_ptr<FakeClock> clock_ = app_.clock;
  std::shared_ptr<RecordingDesktop> desktop_ = app_.desktop;
  std::shared_ptr<MemorySecureStore> store_ = app_.store;
};

// One TestApp shared by every test of a suite, for tables of read-only cases: built and seeded
// with `Suite::seed_sql()` before the suite's first test and dropped after its last. Tests that
// write belong on TestAppFixture, which gives each test a fresh database.
//
//   class ListFilter : public SharedTestAppFixture<ListFilter>, public WithParamInterface<Case> {
//    public:
//     static std::string seed_sql() { return seed_account_sql(); }
//   };
template <typename Suite>
class SharedTestAppFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    app_ = std::make_unique<TestApp>();
    app_->exec(Suite::seed_sql());
  }
  static void TearDownTestSuite() { app_.reset(); }

  static inline std::unique_ptr<TestApp> app_;
};

}  // namespace lumapost::testing
