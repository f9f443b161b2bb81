// Opening a link with the desktop's default handler, shared by both shells.
//
// Thread-safety: callable from any thread.
#pragma once

#include <expected>
#include <string>

namespace lumapost {

// Whether `url` may be handed to the desktop's default handler: http, https and mailto only.
bool is_external_url(const std::string& url);

// Hands `url` to the desktop's default handler (both implementations use it).
std::expected<void, std::string> launch_default_for_uri(const std::string& url);

}  // namespace lumapost
