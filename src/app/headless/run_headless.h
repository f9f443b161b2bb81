// The headless mode: the whole set-up but the window and the tray, the command channel and the
// embedded UI over HTTP on 127.0.0.1, until SIGINT or SIGTERM.
#pragma once

#include "app/cli.h"

namespace lumapost {

// Blocks SIGINT and SIGTERM in the calling thread and every thread it starts afterwards.
void block_stop_signals();

// Prints "Lumapost listening on http://127.0.0.1:P/#token=T" once serving; answers the exit status.
// REQUIRES: block_stop_signals() called before any thread was started.
int run_headless(const CliOptions& options);

}  // namespace lumapost
