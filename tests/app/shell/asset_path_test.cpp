/*
 * Tests resolve_asset_path, which maps a percent-encoded path below an attachments root to a
 * canonical file. One suite-wide folder holds plain files, a name with spaces, a database file
 * outside the root, and links to an outside file, an inside file and an outside folder. Served
 * paths return the canonical target. Escapes, encoded separators, NUL bytes, dot or empty segments
 * and bad percent escapes are refused as validation errors, and missing targets count as not
 * found.
 */
#include "app/shell/asset_path.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/expected_matchers.h"

namespace lumapost {
namespace {
namespace fs = std::filesystem;
using ::lumapost::testing::IsError;
using ::lumapost::testing::IsErrorKind;
using ::lumapost::testing::IsOkAndHolds;

class AssetPath : public ::testing::Test {
 protected:
  // Built once for the whole suite, since no test writes to it. The pid in the name keeps
  // concurrent runs apart.
  static void SetUpTestSuite() {
    base_ = fs::temp_directory_path() / ("lp-asset-" + std::to_string(::getpid()));
    fs::remove_all(base_);
    root_ = base_ / "resources" / "attachments";
    fs::create_directories(root_ / "sub dir");
    std::ofstream(root_ / "photo.jpg") << "P";
    std::ofstream(root_ / "sub dir" / "a b.pdf") << "B";
    std::ofstream(base_ / "lumapost.db") << "DB";
    fs::create_symlink(base_ / "lumapost.db", root_ / "out-link");
    fs::create_symlink(root_ / "photo.jpg", root_ / "in-link");
    fs::create_directory_symlink(base_, root_ / "dir-link");
  }
  static void TearDownTestSuite() { fs::remove_all(base_); }
  static fs::path base_;
  static fs::path root_;
};
fs::path AssetPath::base_;
fs::path AssetPath::root_;

TEST_F(AssetPath, ServesRegularFilesBelowTheFolder) {
  EXPECT_THAT(resolve_asset_path(root_, "/photo.jpg"), IsOkAndHolds(fs::canonical(root_ / "photo.jpg")));
  EXPECT_THAT(resolve_asset_path(root_, "/sub%20dir/a%20b.pdf"),
              IsOkAndHolds(fs::canonical(root_ / "sub dir" / "a b.pdf")));
  // A link whose target stays inside is served as its target.
  EXPECT_THAT(resolve_asset_path(root_, "/in-link"), IsOkAndHolds(fs::canonical(root_ / "photo.jpg")));
}

TEST_F(AssetPath, RefusesPathsThatLeaveTheFolder) {
  // Even paths that stay inside, such as "/./photo.jpg" and "//photo.jpg", are refused: dot and
  // empty segments are rejected outright rather than normalized. "/" and "" are refused as well.
  const char* kRefused[] = {
      "/../lumapost.db",           "/sub%20dir/../../lumapost.db", "/%2e%2e/lumapost.db",
      "/..%2flumapost.db",         "/..%2Flumapost.db",            "/..%5clumapost.db",
      "/sub%20dir%2F..%2F..%2Flumapost.db", "/photo.jpg%00.png",   "/..\\lumapost.db",
      "/./photo.jpg",              "/",                            "",
      "/out-link",                 "/dir-link/lumapost.db",        "//photo.jpg",
      "/photo.jpg%",               "/photo.jpg%zz",
  };
  for (const char* path : kRefused) {
    EXPECT_THAT(resolve_asset_path(root_, path), IsError(ErrorKind::kValidation, "asset path refused")) << path;
  }
}

TEST_F(AssetPath, MissingFileOrFolderIsNotFound) {
  EXPECT_THAT(resolve_asset_path(root_, "/missing.jpg"), IsErrorKind(ErrorKind::kNotFound));
  // A folder is reported as not found rather than refused.
  EXPECT_THAT(resolve_asset_path(root_, "/sub%20dir"), IsErrorKind(ErrorKind::kNotFound));
  // A root that does not exist also yields not found.
  EXPECT_THAT(resolve_asset_path(base_ / "nowhere", "/photo.jpg"), IsErrorKind(ErrorKind::kNotFound));
}

}  // namespace
}  // namespace lumapost
