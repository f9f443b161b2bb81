// The desktop run: one GtkApplication "com.norvane.lumapost" per session. The first start runs
// set-up, opens the main window and serves commands until the application quits; a second
// start hands over to the running one, which reveals its window, and ends with 0.
//
// Thread-safety: call once, on the main thread.
#pragma once

#include "app/setup.h"

namespace lumapost {

// Returns the process's exit status: 0 after a normal exit or a hand-over to the running
// instance; 1 when set-up failed ("Failed to setup app: ..." is written to standard error).
int run_desktop(const SetupOptions& options, int argc, char** argv);

}  // namespace lumapost
