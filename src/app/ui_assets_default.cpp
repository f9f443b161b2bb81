// Placeholder for builds without the embedded web UI: one small index page.
#include "app/ui_assets.h"

namespace lumapost {

__attribute__((weak)) std::optional<Asset> ui_asset(std::string_view path) {
  static constexpr std::string_view kIndex =
      "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Lumapost</title></head>"
      "<body><p>Lumapost is running. The user interface is not part of this build.</p></body></html>";
  if (path == "/" || path == "/index.html") return Asset{"text/html; charset=utf-8", kIndex};
  return std::nullopt;
}

}  // namespace lumapost
