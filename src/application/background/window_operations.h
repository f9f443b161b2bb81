// The five operations with which the user interface drives the main window and the exit. They
// return records; the command layer's result writers turn them into JSON (confirm_app_exit
// answers null).
//
//   hide_main_window       hide; audit "desktop.window_hidden"; status with window "hidden"
//   show_main_window       reveal (failures ignored); audit "desktop.window_restored"; "visible"
//   get_background_status  the window's state as the shell reports it
//   request_app_exit       the counts; requiresConfirmation when a job is active
//   confirm_app_exit       audit "desktop.shutdown_requested" (must succeed), stop the worker,
//                          ask the shell to exit with status 0
//
// Thread-safety: callable from command threads; the shell's window calls run on the main thread.
#pragma once

#include "application/app_state.h"
#include "platform/shell.h"
#include "application/background/worker_control_hooks.h"
#include "application/background/background_status.h"

namespace lumapost {

// Errors: the audit row's and the status read's (the window stays hidden).
[[nodiscard]] Result<BackgroundStatus> hide_main_window(ShellHandle& window, AppState& state,
                                                        const WorkerControlHooks& worker);
// Errors: the audit row's and the status read's (the window has already been shown).
[[nodiscard]] Result<BackgroundStatus> show_main_window(ShellHandle& app, AppState& state, const WorkerControlHooks& worker);
// Errors: the status read's.
[[nodiscard]] Result<BackgroundStatus> get_background_status(ShellHandle& window, AppState& state,
                                                             const WorkerControlHooks& worker);
// Errors: the count query's.
[[nodiscard]] Result<ExitRequestResult> request_app_exit(AppState& state);
// On an audit failure the worker is not stopped and the program keeps running.
[[nodiscard]] Status confirm_app_exit(ShellHandle& app, AppState& state, const WorkerControlHooks& worker);

// "hidden" when not visible, else "minimized" when minimised, else "visible".
std::string main_window_state(const ShellHandle& window);

}  // namespace lumapost
