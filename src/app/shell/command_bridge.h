// The page's command channel: `window.__LUMAPOST__.invoke(name, args)` returns a Promise that
// resolves with the command's result, or rejects with its CommandError object or a dispatch
// failure text. The page posts to a script message handler with reply; the call runs on the
// CommandRunner's threads, never on the GTK thread, and the reply comes back through the main loop.
//
// Thread-safety: install on the main thread; `runner` must outlive the web view's page.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "commands/invoke.h"

namespace lumapost {

// Adds the document-start script and the handler to `manager`.
void install_command_bridge(WebKitUserContentManager* manager, CommandRunner* runner);

// The text handed back to the page for one reply: {"ok":true|false,"value":<json>}. A reply that
// is not valid JSON becomes a dispatch failure.
std::string bridge_envelope(const InvokeReply& reply);

}  // namespace lumapost
