// The embedded user interface: the files of the built web UI, served by path.
//
// The default (ui_assets_default.cpp) serves one placeholder page; the build that embeds the
// web UI provides the real table, which takes precedence over the weak default.
//
// Thread-safety: the table is immutable; the views stay valid for the life of the program.
#pragma once

#include <optional>
#include <string_view>

namespace lumapost {

struct Asset {
  std::string_view content_type;
  std::string_view bytes;
};

// The asset at `path` ("/index.html", "/assets/app.js"; "/" means "/index.html"), or nullopt.
std::optional<Asset> ui_asset(std::string_view path);

}  // namespace lumapost
