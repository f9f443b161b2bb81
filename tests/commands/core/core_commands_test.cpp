// The start-up, desktop, preferences and database-health commands through the channel, over the
// real migrated database.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "platform/shell.h"
#include "application/background/queue_worker.h"
#include "application/recovery/recovery.h"
#include "commands/invoke.h"
#include "support/test_app.h"
#include "support/schema_version.h"

namespace lumapost {
namespace {
using testing::current_schema_version;
using testing::healthy_database_reply;

using Kind = InvokeReply::Kind;

// A shell that reports a window and records its visibility, the requested exit code and how many
// times the tray was refreshed.
class WindowShell final : public ShellHandle {
 public:
  bool has_window() const override { return true; }
  void show_main_window() override { visible = true; }
  void hide_main_window() override { visible = false; }
  void minimize_main_window() override {}
  void reveal_main_window() override { visible = true; }
  bool main_window_visible() const override { return visible; }
  bool main_window_minimized() const override { return false; }
  void refresh_tray() override { ++tray_refreshes; }
  // Every dialog answers nullopt, as if the user cancelled it.
  std::optional<std::string> save_file_dialog(const FileDialogOptions&) override { return std::nullopt; }
  std::optional<std::string> open_file_dialog(const FileDialogOptions&) override { return std::nullopt; }
  std::optional<std::string> pick_folder_dialog(const FileDialogOptions&) override { return std::nullopt; }
  std::expected<void, std::string> open_url(const std::string&) override { return {}; }
  // Records the code instead of ending the test process.
  void request_exit(int code) override { exit_code = code; }
  bool visible = true;
  // -1 means no exit has been requested.
  int exit_code = -1;
  int tray_refreshes = 0;
};

class CoreCommands : public ::testing::Test {
 protected:
  InvokeReply call(std::string_view name, std::string_view args = "{}") {
    // Each call passes the worker and the shell with the flag true. Tests that need neither build
    // their own CommandEnv.
    return invoke_command(CommandEnv{t_.state.get(), &worker_, &shell_, true}, name, args);
  }
  testing::TestApp t_;
  WindowShell shell_;
  // A worker whose thread has nothing to do: running until stopped.
  QueueWorkerControl worker_{std::thread([] {}), std::make_shared<StopChannel>(), "desktop-test"};
};

// The default preferences as serialised. They are compared as text, so key order matters.
constexpr const char* kDefaults =
    R"({"locale":"en","theme":"system","currency":"MYR","notifications":false,"unknownConsentPolicy":"exclude",)"
    R"("dateFormat":"system","attachmentDownloadPolicy":"manual","launchAtStartup":false,"closeBehavior":"tray"})";

TEST_F(CoreCommands, DatabaseHealthAnswersTheCheck) {
  InvokeReply reply = call("database_health");
  EXPECT_EQ(reply.kind, Kind::kResult);
  EXPECT_EQ(reply.json, healthy_database_reply());
}

TEST_F(CoreCommands, BootstrapNeedsTheStartupRunThenAnswersTheSnapshot) {
  InvokeReply before = call("bootstrap_app");
  // Before startup recovery has run, bootstrap fails with an internal error that names the missing
  // report.
  EXPECT_EQ(before.kind, Kind::kCommandError);
  EXPECT_EQ(before.json,
            R"({"code":"INTERNAL_ERROR","messageKey":"errors.internal","retryable":false,)"
            R"("detailSafe":"startup integrity report is unavailable"})");

  // The startup run produces the integrity report that bootstrap reads.
  ASSERT_TRUE(run_startup_recovery(*t_.state).has_value());
  InvokeReply reply = call("bootstrap_app");
  ASSERT_EQ(reply.kind, Kind::kResult) << reply.json;
  const auto snapshot = nlohmann::ordered_json::parse(reply.json);
  std::vector<std::string> keys;
  for (const auto& [key, value] : snapshot.items()) keys.push_back(key);
  // The snapshot's top-level keys, in serialised order.
  EXPECT_EQ(keys, (std::vector<std::string>{"workspaceName", "preferences", "counts", "account", "accountContext",
                                            "accounts", "platform", "database", "recovery"}));
  EXPECT_EQ(snapshot["preferences"].dump(), kDefaults);
  EXPECT_EQ(snapshot["database"]["schemaVersion"], current_schema_version());
  EXPECT_EQ(snapshot["recovery"]["trigger"], "startup");
}

TEST_F(CoreCommands, ExitRequestCountsActiveJobs) {
  // Only pending and running jobs are active: 2 + 1 gives 3. The completed job is not counted, and
  // runningJobs is 1.
  t_.add_jobs("pending", 2);
  t_.add_jobs("running", 1);
  t_.add_jobs("completed", 1);
  InvokeReply reply = call("request_app_exit");
  EXPECT_EQ(reply.kind, Kind::kResult);
  // Confirmation is required here because active jobs exist.
  EXPECT_EQ(reply.json, R"({"activeJobs":3,"runningJobs":1,"requiresConfirmation":true})");
}

TEST_F(CoreCommands, HideThenShowReportTheWindowAndAudit) {
  InvokeReply hidden = call("hide_main_window");
  ASSERT_EQ(hidden.kind, Kind::kResult) << hidden.json;
  EXPECT_FALSE(shell_.visible);
  EXPECT_EQ(nlohmann::json::parse(hidden.json)["windowState"], "hidden");
  // The worker is reported running because its control has not been stopped.
  EXPECT_EQ(nlohmann::json::parse(hidden.json)["workerRunning"], true);
  EXPECT_EQ(nlohmann::json::parse(call("get_background_status").json)["windowState"], "hidden");

  InvokeReply shown = call("show_main_window");
  ASSERT_EQ(shown.kind, Kind::kResult) << shown.json;
  EXPECT_TRUE(shell_.visible);
  EXPECT_EQ(nlohmann::json::parse(shown.json)["windowState"], "visible");
  // One audit row per window command.
  EXPECT_EQ(t_.audit_rows().size(), 2u);
}

TEST_F(CoreCommands, WindowCommandsWithoutAWindowAreRefused) {
  // With no shell and the flag false, the status command fails at dispatch with the webview
  // message.
  InvokeReply reply =
      invoke_command(CommandEnv{t_.state.get(), &worker_, nullptr, false}, "get_background_status", "{}");
  EXPECT_EQ(reply.kind, Kind::kDispatchFailure);
  EXPECT_EQ(reply.json, R"("current webview is not a WebviewWindow")");
}

TEST_F(CoreCommands, ShowWithoutAShellStillAnswersTheStatus) {
  // Unlike get_background_status, show_main_window still answers a result without a shell.
  InvokeReply reply = invoke_command(CommandEnv{t_.state.get(), &worker_, nullptr, false}, "show_main_window", "{}");
  EXPECT_EQ(reply.kind, Kind::kResult) << reply.json;
}

TEST_F(CoreCommands, ConfirmExitRecordsStopsTheWorkerAndExits) {
  InvokeReply reply = call("confirm_app_exit");
  EXPECT_EQ(reply.kind, Kind::kResult);
  EXPECT_EQ(reply.json, "null");
  // Confirming the exit stops the worker before asking the shell to exit with code 0.
  EXPECT_FALSE(worker_.is_running());
  EXPECT_EQ(shell_.exit_code, 0);
  ASSERT_EQ(t_.audit_rows().size(), 1u);
  // The audit row starts with the event name followed by "|".
  EXPECT_TRUE(t_.audit_rows()[0].starts_with("desktop.shutdown_requested|"));
}

TEST_F(CoreCommands, SavePreferencesStoresAndAnswersTheRecord) {
  // Only theme and closeBehavior are sent; every other preference keeps its default.
  InvokeReply reply = call("save_preferences", R"({"preferences":{"theme":"dark","closeBehavior":"quit"}})");
  ASSERT_EQ(reply.kind, Kind::kResult) << reply.json;
  const std::string expected =
      R"({"locale":"en","theme":"dark","currency":"MYR","notifications":false,"unknownConsentPolicy":"exclude",)"
      R"("dateFormat":"system","attachmentDownloadPolicy":"manual","launchAtStartup":false,"closeBehavior":"quit"})";
  EXPECT_EQ(reply.json, expected);
  // The tray shows the saved locale at once.
  EXPECT_EQ(shell_.tray_refreshes, 1);
  // The stored JSON text equals the reply exactly.
  EXPECT_EQ(t_.text("SELECT value_json FROM app_settings WHERE key = 'preferences'"), expected);
}

TEST_F(CoreCommands, SavePreferencesRefusals) {
  struct Case {
    const char* args;
    Kind kind;
    const char* json;
  };
  const Case cases[] = {
      // The channel's tree would keep the last value; the preferences reader refuses the repeat.
      {R"({"preferences":{"theme":"dark","theme":"light"}})", Kind::kDispatchFailure,
       R"("invalid args `preferences` for command `save_preferences`: duplicate field `theme`")"},
      {R"({"preferences":{"locale":"en","nested":{"a":1,"a":2}}})", Kind::kDispatchFailure,
       R"("invalid args `preferences` for command `save_preferences`: duplicate field `a`")"},
      {R"({"preferences":{"theme":"neon"}})", Kind::kCommandError,
       R"({"code":"VALIDATION_ERROR","messageKey":"errors.validation","retryable":false,)"
       R"("detailSafe":"unsupported theme"})"},
  };
  for (const Case& c : cases) {
    InvokeReply reply = call("save_preferences", c.args);
    EXPECT_EQ(reply.kind, c.kind) << c.args;
    EXPECT_EQ(reply.json, c.json) << c.args;
  }
  // No refused save refreshes the tray.
  EXPECT_EQ(shell_.tray_refreshes, 0);
  // The stored preferences are still the defaults, so none of the refused saves wrote anything.
  EXPECT_EQ(t_.text("SELECT value_json FROM app_settings WHERE key = 'preferences'"), kDefaults);
}

}  // namespace
}  // namespace lumapost
