// The two URI schemes of the web view: "lumapost" serves the embedded UI with the content
// security policy as a response header; "asset" serves managed attachments (see asset_path.h).
//
// Thread-safety: main thread only (WebKit calls the handlers there).
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>

namespace lumapost {

// Registers both schemes on `context` once; `attachment_dir` is the folder the asset scheme serves.
void register_shell_schemes(WebKitWebContext* context, const std::filesystem::path& attachment_dir);

}  // namespace lumapost
