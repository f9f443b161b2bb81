// Opening a link with the desktop's default handler, shared by both shells.
//
// Thread-safety: callable from any thread.
#pragma once

#include <expected>
#include <string>

namespace lumapost {

// Whether `url` may be handed to the desktop's default handler: http, https and mailto only.
bool is_external_url(const std::string& url);

// Hands `url` to the desktop's default handler (both implementations use it). A program started
// for it does not inherit what set_shell_only_environment() set.
std::expected<void, std::string> launch_default_for_uri(const std::string& url);

// Sets `name` to `value` in this process's environment, unless the user has set it already, for
// the window toolkit of this process alone: the programs launch_default_for_uri() starts get
// the environment without it. REQUIRES no other thread running yet (the environment is not
// thread-safe to change), as at the very start of the desktop shell.
void set_shell_only_environment(const char* name, const char* value);

}  // namespace lumapost
