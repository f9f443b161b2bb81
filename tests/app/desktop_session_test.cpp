/*
 * Drives DesktopSession over a migrated state and a recording shell, checking what a close
 * request, a tray item, a focus loss and the window commands do to the window, the worker, the
 * audit table and notifications. RecordingShell and the worker stop hook write into one shared
 * log, so each test compares the exact order of window calls, worker stop and exit. Session builds
 * its members in declaration order, so the log exists before the shell and the session that hold
 * references to it.
 */
#include "app/shell/desktop_session.h"

#include <gtest/gtest.h>

#include "application/background/window_operations.h"
#include "support/expected_matchers.h"
#include "support/migrated_state.h"

namespace lumapost {
namespace {
using ::lumapost::testing::IsOk;
using ::lumapost::testing::MigratedState;

// Records the window and exit calls, and the worker stop, in one order.
class RecordingShell final : public ShellHandle {
 public:
  explicit RecordingShell(std::vector<std::string>& log) : log_(log) {}
  bool has_window() const override { return true; }
  void show_main_window() override { log_.push_back("show"); }
  void hide_main_window() override { log_.push_back("hide"); }
  void minimize_main_window() override { log_.push_back("minimize"); }
  void reveal_main_window() override { log_.push_back("reveal"); }
  // visible and minimized are what the window commands read back as the window state; tests set
  // them directly to steer get_background_status.
  bool main_window_visible() const override { return visible; }
  bool main_window_minimized() const override { return minimized; }
  void refresh_tray() override { log_.push_back("refresh-tray"); }
  // The dialogs always report cancellation and open_url always succeeds, so no test here depends
  // on them.
  std::optional<std::string> save_file_dialog(const FileDialogOptions&) override { return std::nullopt; }
  std::optional<std::string> open_file_dialog(const FileDialogOptions&) override { return std::nullopt; }
  std::optional<std::string> pick_folder_dialog(const FileDialogOptions&) override { return std::nullopt; }
  std::expected<void, std::string> open_url(const std::string&) override { return {}; }
  // The exit code is part of the log entry, so a test sees exit(0) for a confirmed quit.
  void request_exit(int code) override { log_.push_back("exit(" + std::to_string(code) + ")"); }
  bool visible = true;
  bool minimized = false;

 private:
  std::vector<std::string>& log_;
};

struct Session {
  MigratedState t;
  std::vector<std::string> log;
  RecordingShell shell{log};
  // The first hook stands for stopping the worker by logging; the second always returns true, and
  // with it hide_main_window reports worker_running as true below.
  DesktopSession session{*t.state, shell,
                         WorkerControlHooks{[this] { log.push_back("stop-worker"); }, [] { return true; }}};
};

TEST(DesktopClose, FollowsTheCloseBehaviour) {
  // Each row gives the stored preferences, the number of pending jobs, whether the close may go
  // ahead, and the expected shell log, audit event types and notification calls. A quit with no
  // active jobs stops the worker before exit, while a quit with 2 active jobs only hides the
  // window, and with notifications on it adds a message naming the count. An unknown behaviour or
  // unreadable preferences let the close proceed with only the tray refreshed.
  const struct {
    const char* preferences;
    int active_jobs;
    bool allow_close;
    std::vector<std::string> log;
    std::vector<std::string> audit;
    std::vector<std::string> notifications;
  } cases[] = {
      {R"({"closeBehavior":"tray"})", 0, false, {"hide", "refresh-tray"}, {"desktop.window_hidden"}, {}},
      {R"({"closeBehavior":"minimize"})", 2, false, {"minimize", "refresh-tray"}, {}, {}},
      {R"({"closeBehavior":"quit"})", 0, false, {"stop-worker", "exit(0)", "refresh-tray"},
       {"desktop.shutdown_requested"}, {}},
      {R"({"closeBehavior":"quit"})", 2, false, {"hide", "refresh-tray"}, {"desktop.window_hidden"}, {}},
      {R"({"closeBehavior":"quit","notifications":true})", 2, false, {"hide", "refresh-tray"},
       {"desktop.window_hidden"},
       {"show_notification(Lumapost is still running, 2 durable jobs remain active. Use the tray menu to quit "
        "explicitly.)"}},
      {R"({"closeBehavior":"elsewhere"})", 0, true, {"refresh-tray"}, {}, {}},
      {R"("unreadable")", 0, true, {"refresh-tray"}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.preferences) + " with " + std::to_string(c.active_jobs) + " jobs");
    // A fresh Session per row keeps the log, audit rows and notifications of one case out of the
    // next.
    Session s;
    s.t.set_preferences(c.preferences);
    s.t.add_jobs("pending", c.active_jobs);
    EXPECT_EQ(s.session.handle_close_requested(), c.allow_close);
    EXPECT_EQ(s.log, c.log);
    std::vector<std::string> audit;
    // Audit rows come as text with fields split by '|'; only the first field, the event type, is
    // compared.
    for (const std::string& row : s.t.audit_rows()) audit.push_back(row.substr(0, row.find('|')));
    EXPECT_EQ(audit, c.audit);
    // calls() lists the desktop fake's notification calls as strings, empty when nothing was
    // shown.
    EXPECT_EQ(s.t.desktop->calls(), c.notifications);
  }
}

// The status item adds nothing to the log, open reveals the window, and quit stops the worker
// before exit even with a job running, writing exactly one audit row.
TEST(DesktopTray, OpenRevealsAndQuitStopsTheWorkerBeforeExitingEvenWithActiveJobs) {
  Session s;
  s.t.add_jobs("running", 1);
  s.session.handle_tray_item(kTrayStatusItem);
  s.session.handle_tray_item(kTrayOpenItem);
  s.session.handle_tray_item(kTrayQuitItem);
  EXPECT_EQ(s.log, (std::vector<std::string>{"reveal", "stop-worker", "exit(0)"}));
  EXPECT_EQ(s.t.audit_rows().size(), 1u);
}

// Counts lock events recorded for privacy settings under the security category by querying
// audit_events directly through the database's lock().
std::int64_t lock_audit_rows(MigratedState& t) {
  auto db = t.state->db->lock();
  auto statement = db->prepare(
      "SELECT count(*) FROM audit_events WHERE event_type='security.app_lock.locked' "
      "AND entity_type='privacy_settings' AND event_category='security'");
  EXPECT_TRUE(statement.has_value());
  // count(*) always yields one row, so a single step is enough before reading column 0.
  EXPECT_TRUE(statement->step_row().has_value());
  return statement->column_int64(0);
}

// Each focus loss with both settings on records the lock again, also when already locked.
TEST(DesktopFocus, LocksAndRecordsOnEveryLossOnlyWithTheLockAndLockOnMinimiseBothOn) {
  // With both settings on, two focus losses lock the app and write two rows; with either off
  // nothing locks and nothing is written, and no case touches the window log.
  const struct {
    bool enabled, lock_on_minimize, locked_after;
    std::int64_t rows;
  } cases[] = {{true, true, true, 2}, {true, false, false, 0}, {false, true, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.enabled) + "/" + std::to_string(c.lock_on_minimize));
    Session s;
    s.t.state->app_lock.runtime.enabled = c.enabled;
    s.t.state->app_lock.runtime.lock_on_minimize = c.lock_on_minimize;
    s.session.handle_focus_lost();
    s.session.handle_focus_lost();
    EXPECT_EQ(s.t.state->app_lock.runtime.locked, c.locked_after);
    EXPECT_EQ(lock_audit_rows(s.t), c.rows);
    EXPECT_TRUE(s.log.empty());
  }
}

// Dropping audit_events makes the lock record fail; the runtime lock must still be set, so locking
// does not hinge on the audit write.
TEST(DesktopFocus, AFailedLockRecordStillLeavesTheAppLocked) {
  Session s;
  s.t.state->app_lock.runtime.enabled = true;
  s.t.state->app_lock.runtime.lock_on_minimize = true;
  s.t.exec("DROP TABLE audit_events");
  s.session.handle_focus_lost();
  EXPECT_TRUE(s.t.state->app_lock.runtime.locked);
}

// Hide and show return the window state and the worker flag; the state read back afterwards
// follows the shell's flags, and confirm_app_exit stops the worker before exit with three audit
// events in order.
TEST(DesktopCommands, WindowStateAuditAndConfirmedExit) {
  Session s;
  auto hidden = hide_main_window(s.shell, *s.t.state, s.session.worker());
  ASSERT_THAT(hidden, IsOk());
  EXPECT_EQ(hidden->window_state, "hidden");
  EXPECT_TRUE(hidden->worker_running);
  auto shown = show_main_window(s.shell, *s.t.state, s.session.worker());
  ASSERT_THAT(shown, IsOk());
  EXPECT_EQ(shown->window_state, "visible");
  // minimized is set while still visible, giving minimized; clearing visible afterwards gives
  // hidden though minimized stays true.
  s.shell.minimized = true;
  EXPECT_EQ(get_background_status(s.shell, *s.t.state, s.session.worker())->window_state, "minimized");
  s.shell.visible = false;
  EXPECT_EQ(get_background_status(s.shell, *s.t.state, s.session.worker())->window_state, "hidden");
  ASSERT_THAT(confirm_app_exit(s.shell, *s.t.state, s.session.worker()), IsOk());
  // show_main_window reveals rather than shows, so the log reads reveal; get_background_status
  // adds nothing to it.
  EXPECT_EQ(s.log, (std::vector<std::string>{"hide", "reveal", "stop-worker", "exit(0)"}));
  std::vector<std::string> audit;
  for (const std::string& row : s.t.audit_rows()) audit.push_back(row.substr(0, row.find('|')));
  EXPECT_EQ(audit, (std::vector<std::string>{"desktop.window_hidden", "desktop.window_restored",
                                             "desktop.shutdown_requested"}));
}

// Without the audit table the exit's audit write fails, confirm_app_exit returns an error, and
// neither the worker stop nor the exit is requested, so the record comes before the shutdown.
TEST(DesktopCommands, ConfirmedExitWithoutItsAuditRowKeepsRunning) {
  Session s;
  s.t.exec("DROP TABLE audit_events");
  EXPECT_FALSE(confirm_app_exit(s.shell, *s.t.state, s.session.worker()).has_value());
  EXPECT_TRUE(s.log.empty());
}

}  // namespace
}  // namespace lumapost
