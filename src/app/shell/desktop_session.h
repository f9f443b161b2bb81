// DesktopSession: what closing the main window, losing its focus and the tray menu do. Holds the
// state, the shell and the worker hooks; the GTK signal handlers and the tray only forward here.
//
// Every failure in these handlers is discarded: the user is never shown one, and the handler
// carries on with its next step. Every quit records "desktop.shutdown_requested" (error
// discarded), stops the worker (blocking until its thread has ended) and then asks the shell to
// exit with status 0.
//
// Thread-safety: main thread only. Takes the database and app-lock mutexes briefly, never both.
#pragma once

#include <string_view>

#include "application/app_state.h"
#include "platform/shell.h"
#include "application/background/worker_control_hooks.h"

namespace lumapost {

inline constexpr std::string_view kTrayIconId = "lumapost-main";
inline constexpr std::string_view kTrayOpenItem = "lumapost-tray-open";
inline constexpr std::string_view kTrayStatusItem = "lumapost-tray-status";
inline constexpr std::string_view kTrayQuitItem = "lumapost-tray-quit";

class DesktopSession {
 public:
  DesktopSession(AppState& state, ShellHandle& shell, WorkerControlHooks worker)
      : state_(state), shell_(shell), worker_(std::move(worker)) {}
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  const WorkerControlHooks& worker() const { return worker_; }

  // The close button. Returns true when the window may close (preferences unreadable, or a close
  // behaviour other than "tray", "minimize" and "quit"); false when the close is prevented.
  //   "tray": hide, audit window_hidden.   "minimize": minimise, no audit.
  //   "quit": active jobs (or a failed count: quits) -> hide, audit window_hidden, the close notice
  //           when notifications are on; none -> quit().
  // Always ends with the shell's refresh_tray.
  bool handle_close_requested();
  // With the app lock enabled and lock-on-minimise set: lock, and lock_app_now records
  // "security.app_lock.locked" (also when already locked; its error is discarded). Otherwise
  // nothing.
  void handle_focus_lost();
  // The open item reveals the window; the quit item quits without looking at active jobs.
  void handle_tray_item(std::string_view item_id);
  void quit();

 private:
  AppState& state_;
  ShellHandle& shell_;
  WorkerControlHooks worker_;
};

}  // namespace lumapost
