/*
 * Looks paths up in the generated table of embedded UI files and attaches a MIME type chosen by
 * file extension. Leading slashes are stripped, and an empty path means index.html. The same
 * stripping feeds the cache policy, which is long-lived only under assets/.
 */
#include <array>
#include <utility>

#include "app/ui_assets.h"
#include "ui_asset_table.inc"  // generated: kUiAssetTable, {path, bytes} pairs

namespace lumapost {
namespace {

std::string_view mime_for(std::string_view path) {
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html"}, {".js", "text/javascript"},
      {".mjs", "text/javascript"}, {".css", "text/css"},
      {".json", "application/json"}, {".svg", "image/svg+xml"}, {".png", "image/png"},
      {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"}, {".gif", "image/gif"}, {".webp", "image/webp"},
      {".ico", "image/x-icon"}, {".woff", "font/woff"}, {".woff2", "font/woff2"}, {".ttf", "font/ttf"},
      {".txt", "text/plain"}, {".map", "application/json"}, {".wasm", "application/wasm"},
  };
  // The first extension that ends the path wins; a path matching none of them gets
  // application/octet-stream.
  for (const auto& [ext, type] : kTypes) {
    if (path.ends_with(ext)) return type;
  }
  return "application/octet-stream";
}

}  // namespace

std::optional<UiAsset> ui_asset(std::string_view path) {
  while (path.starts_with('/')) path.remove_prefix(1);
  if (path.empty()) path = "index.html";
  for (const auto& entry : ui_asset_table()) {
    // Lookup is an exact comparison over the whole table, after stripping, so "/a.js" and "a.js"
    // find the same entry.
    if (entry.first == path) return UiAsset{entry.second(), mime_for(path)};
  }
  return std::nullopt;
}

const char* ui_asset_cache_control(std::string_view path) {
  while (path.starts_with('/')) path.remove_prefix(1);
  // "assets/x.js" and "/assets/x.js" are both immutable; "index.html" and "assetsx/y" get
  // no-cache.
  return path.starts_with("assets/") ? "public, max-age=31536000, immutable" : "no-cache";
}

}  // namespace lumapost
