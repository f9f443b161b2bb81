/*
 * Carries out what closing the window, losing focus and the tray menu do. It reads preferences,
 * job counts and app-lock state from the shared AppState and acts through the shell and the worker
 * hooks. The close path and the tray's quit item both go through quit, which stops the worker
 * before the shell is asked to exit.
 */
#include "app/shell/desktop_session.h"

#include "application/background/desktop_events.h"
#include "application/background/job_status_counts.h"
#include "application/background/stored_preferences.h"
#include "application/background/tray_texts.h"
#include "application/privacy/app_lock_session.h"

namespace lumapost {

void DesktopSession::quit() {
  (void)record_desktop_event(state_, kDesktopShutdownRequested);
  worker_.stop();
  shell_.request_exit(0);
}

bool DesktopSession::handle_close_requested() {
  bool allow_close = false;
  auto preferences = read_stored_preferences(state_);
  if (!preferences) {
    allow_close = true;
  } else if (preferences->close_behavior == "tray") {
    shell_.hide_main_window();
    (void)record_desktop_event(state_, kDesktopWindowHidden);
  } else if (preferences->close_behavior == "minimize") {
    shell_.minimize_main_window();
  } else if (preferences->close_behavior == "quit") {
    auto active = has_active_jobs(state_);
    if (active && *active) {
      shell_.hide_main_window();
      (void)record_desktop_event(state_, kDesktopWindowHidden);
      auto notice = build_close_notice(state_);
      // The notice is shown only when build_close_notice succeeds with a notice and a desktop
      // integration is present; a failure leaves the window hidden without one.
      if (notice && *notice && state_.desktop) (void)state_.desktop->show_notification((*notice)->title, (*notice)->body);
    } else {
      quit();
    }
  } else {
    allow_close = true;
  }
  shell_.refresh_tray();
  return allow_close;
}

void DesktopSession::handle_focus_lost() {
  bool lock = false;
  {
    // The flag is set under the app-lock mutex, and the guard's scope ends before lock_app_now is
    // called, so that call never runs with this mutex held.
    std::lock_guard guard(state_.app_lock.mutex);
    if (state_.app_lock.runtime.enabled && state_.app_lock.runtime.lock_on_minimize) {
      state_.app_lock.runtime.locked = true;
      lock = true;
    }
  }
  if (lock) (void)lock_app_now(state_);
}

void DesktopSession::handle_tray_item(std::string_view item_id) {
  if (item_id == kTrayOpenItem) {
    shell_.reveal_main_window();
  } else if (item_id == kTrayQuitItem) {
    quit();
  }
}

}  // namespace lumapost
