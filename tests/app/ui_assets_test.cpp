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

}  // namespace
}  // namespace lumapost
