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

}  // namespace lumapost
