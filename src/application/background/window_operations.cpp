/*
 * Drives the shell's main window and the app's exit. The window operations act on the window
 * first, then write an audit row, then answer with load_background_status given the worker's
 * running flag and the window state just set; only get_background_status asks the shell for that
 * state. Exiting takes two calls: request_app_exit only reads job counts, and confirm_app_exit
 * ends the program.
 */
#include "application/background/window_operations.h"

#include "application/background/desktop_events.h"

namespace lumapost {

std::string main_window_state(const ShellHandle& window) {
  if (!window.main_window_visible()) return "hidden";
  return window.main_window_minimized() ? "minimized" : "visible";
}

Result<BackgroundStatus> hide_main_window(ShellHandle& window, AppState& state, const WorkerControlHooks& worker) {
  window.hide_main_window();
  LP_TRY_STATUS(record_desktop_event(state, kDesktopWindowHidden));
  return load_background_status(state, worker.running(), "hidden");
}

Result<BackgroundStatus> show_main_window(ShellHandle& app, AppState& state, const WorkerControlHooks& worker) {
  app.reveal_main_window();
  LP_TRY_STATUS(record_desktop_event(state, kDesktopWindowRestored));
  return load_background_status(state, worker.running(), "visible");
}

Result<BackgroundStatus> get_background_status(ShellHandle& window, AppState& state, const WorkerControlHooks& worker) {
  return load_background_status(state, worker.running(), main_window_state(window));
}

Result<ExitRequestResult> request_app_exit(AppState& state) {
  LP_TRY(const JobStatusCounts counts, read_job_status_counts(state));
  return exit_request_result(counts);
}

Status confirm_app_exit(ShellHandle& app, AppState& state, const WorkerControlHooks& worker) {
  LP_TRY_STATUS(record_desktop_event(state, kDesktopShutdownRequested));
  // stop() returns once the worker thread has ended, so no handler is mid-run when the exit is
  // requested.
  worker.stop();
  app.request_exit(0);
  return {};
}

}  // namespace lumapost
