// The desktop shell's fixed configuration, built into the program.
#pragma once

namespace lumapost::shell_config {

inline constexpr const char* kProductName = "Lumapost";
inline constexpr const char* kIdentifier = "com.norvane.lumapost";
inline constexpr const char* kMainWindowLabel = "main";
inline constexpr const char* kMainWindowTitle = "Lumapost";
inline constexpr int kMainWindowWidth = 1440;
inline constexpr int kMainWindowHeight = 900;
inline constexpr int kMainWindowMinWidth = 1080;
inline constexpr int kMainWindowMinHeight = 700;

// The embedded UI is served from this scheme and origin; the page's 'self'.
inline constexpr const char* kUiScheme = "lumapost";
inline constexpr const char* kUiStartUri = "lumapost://app/index.html";
// Managed attachments: asset://localhost/<path below resources/attachments>.
inline constexpr const char* kAssetScheme = "asset";

// Sent as a response header with every UI file. The UI is built without inline scripts, so no
// script hashes are needed; the command channel is a script message handler, which the page
// reaches without any network connection, so connect-src admits only the UI's own origin.
inline constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; img-src 'self' asset: data:; media-src 'self' asset: data: blob:; "
    "style-src 'self' 'unsafe-inline'; font-src 'self' data:; connect-src 'self' lumapost://app";

}  // namespace lumapost::shell_config
