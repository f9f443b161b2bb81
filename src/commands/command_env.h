// CommandEnv: what the shell registered for the command channel, and what a command function
// receives besides its argument.
//
// The caller (window, headless server, --invoke, tests) fills `state`, `worker`, `app` and
// `has_window`; any may be null, which the dispatcher reports with the "state not managed ..."
// texts. Before a command runs, the dispatcher checks the injected values of the command's table
// row, so a function may rely on every value its row injects being present: `state` for "state",
// `worker` for "worker", `has_window` for "window". It also makes `app` and `clock` never null:
// runs without a shell get a HeadlessShellHandle (window calls do nothing, dialogs answer none,
// exit is left to whoever runs the process), and `clock` is the state's clock or the system's.
#pragma once

#include <cstddef>
#include <expected>

#include "domain/app_error.h"

namespace lumapost {

struct AppState;
class Clock;
class QueueWorkerControl;  // the worker's stop handle; null until the worker is registered
class ShellHandle;         // the application handle: window, dialogs, exit

struct CommandEnv {
  AppState* state = nullptr;
  QueueWorkerControl* worker = nullptr;
  ShellHandle* app = nullptr;
  bool has_window = false;  // the call came from a window that carries a web view
  const Clock* clock = nullptr;
};

// The result of a function that answers JSON null.
struct JsonNull {};

}  // namespace lumapost
