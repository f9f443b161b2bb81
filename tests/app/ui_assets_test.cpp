/*
 * Checks the embedded UI asset lookup. The empty path, "/" and both spellings of index.html all
 * resolve to HTML containing the app title, and unknown or parent-relative paths resolve to
 * nothing. Only hashed files in the assets directory get a year-long immutable cache header;
 * everything else gets no-cache.
 */
#include "app/ui_assets.h"

#include <gtest/gtest.h>

namespace lumapost {
namespace {

TEST(UiAssets, StartPageAndItsFilesAreEmbeddedWithTheirTypes) {
  for (const char* path : {"", "/", "index.html", "/index.html"}) {
    const auto page = ui_asset(path);
    ASSERT_TRUE(page.has_value()) << path;
    EXPECT_EQ(page->mime_type, "text/html") << path;
    EXPECT_NE(page->bytes.find("<title>Lumapost</title>"), std::string_view::npos) << path;
  }
  EXPECT_FALSE(ui_asset("missing.js").has_value());
  EXPECT_FALSE(ui_asset("../CMakeLists.txt").has_value());
}

TEST(UiAssets, OnlyHashedFilesUnderAssetsAreCachedForLong) {
  struct Case {
    const char* path;
    const char* cache_control;
  };
  // The leading slash is optional. The "/assetsx" case shows that the long cache needs the assets
  // directory itself, not just a name that starts with "assets".
  for (const Case c : {Case{"/assets/index-3f9a1c.js", "public, max-age=31536000, immutable"},
                       Case{"assets/ContactsPage-b2.css", "public, max-age=31536000, immutable"},
                       Case{"/", "no-cache"}, Case{"/index.html", "no-cache"}, Case{"/favicon.svg", "no-cache"},
                       Case{"/assetsx/a.js", "no-cache"}}) {
    EXPECT_STREQ(ui_asset_cache_control(c.path), c.cache_control) << c.path;
  }
}

}  // namespace
}  // namespace lumapost
