// The web UI's files, embedded in the program at build time (the Vite build in ui/dist, or a
// small placeholder page when the UI was not built).
//
// Thread-safe: the table is constant.
#pragma once

#include <optional>
#include <string_view>

namespace lumapost {

struct UiAsset {
  std::string_view bytes;
  std::string_view mime_type;
};

// `path` is relative to the UI's root, with or without a leading "/"; "" and "/" give
// "index.html". None when no such file is embedded.
std::optional<UiAsset> ui_asset(std::string_view path);

// The Cache-Control value for the UI file at `path` (same path forms as `ui_asset`). The build
// names every file under assets/ after a hash of its content, so those never change and are kept
// for a year; everything else (index.html above all) is checked again on each load.
const char* ui_asset_cache_control(std::string_view path);

}  // namespace lumapost
