/*
 * Tests adopt_legacy_attachments, which moves the data folder's "attachments" tree into
 * "resources/attachments". Each test writes files into a fresh TestFolder, runs the adoption, and
 * reads the bytes back to see what moved, what merged and what stayed. Cases cover a missing
 * legacy folder, a plain move, a merge with identical files, a conflict between differing files,
 * and symbolic links.
 */
#include "app/legacy_attachments.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/expected_matchers.h"
#include "support/test_folder.h"

namespace lumapost {
namespace {
namespace fs = std::filesystem;
using ::lumapost::testing::IsOk;

class LegacyAttachments : public ::testing::Test {
 protected:
  // Parent folders are created first, so a nested path like sub/b.pdf takes one call. Binary mode
  // keeps the bytes exact for comparison.
  static void write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  fs::path legacy() const { return dir_ / "attachments"; }
  fs::path managed() const { return dir_ / "resources" / "attachments"; }

  testing::TestFolder folder_{"lp-legacy"};
  // Members are initialized in declaration order, so folder_ exists before this reference binds to
  // its path. Declaring this member above folder_ would bind it to an unconstructed object.
  const fs::path& dir_ = folder_.path();
};

TEST_F(LegacyAttachments, AbsentLegacyFolderChangesNothing) {
  EXPECT_THAT(adopt_legacy_attachments(dir_), IsOk());
  // When there is nothing to adopt, not even the resources folder is created.
  EXPECT_FALSE(fs::exists(dir_ / "resources"));
}

TEST_F(LegacyAttachments, OnlyLegacyFolderIsMovedWhole) {
  write(legacy() / "a.jpg", "A");
  write(legacy() / "sub" / "b.pdf", "B");
  ASSERT_THAT(adopt_legacy_attachments(dir_), IsOk());
  EXPECT_FALSE(fs::exists(legacy()));
  EXPECT_EQ(read(managed() / "a.jpg"), "A");
  EXPECT_EQ(read(managed() / "sub" / "b.pdf"), "B");
}

// same.jpg has equal bytes on both sides, so the managed copy stays. only-legacy.txt is merged
// into the existing sub folder, and managed.txt is left untouched.
TEST_F(LegacyAttachments, IdenticalFileKeepsManagedCopyAndRemovesLegacyFolder) {
  write(legacy() / "same.jpg", "same");
  write(legacy() / "sub" / "only-legacy.txt", "L");
  write(managed() / "same.jpg", "same");
  write(managed() / "sub" / "managed.txt", "M");
  ASSERT_THAT(adopt_legacy_attachments(dir_), IsOk());
  EXPECT_FALSE(fs::exists(legacy()));
  EXPECT_EQ(read(managed() / "same.jpg"), "same");
  EXPECT_EQ(read(managed() / "sub" / "only-legacy.txt"), "L");
  EXPECT_EQ(read(managed() / "sub" / "managed.txt"), "M");
}

// Differing bytes give a filesystem error carrying errc::file_exists, and neither copy is changed.
TEST_F(LegacyAttachments, DifferentFileStopsWithConflictAndKeepsBothCopies) {
  write(legacy() / "clash.jpg", "legacy bytes");
  write(managed() / "clash.jpg", "managed");
  const Status result = adopt_legacy_attachments(dir_);
  ASSERT_FALSE(result.has_value());
  ASSERT_EQ(result.error().kind(), ErrorKind::kFilesystem);
  const auto& fs_error = std::get<FilesystemError>(result.error().payload());
  EXPECT_EQ(fs_error.context, "legacy attachment conflicts with managed backup storage");
  EXPECT_EQ(fs_error.code, std::make_error_code(std::errc::file_exists));
  EXPECT_EQ(read(legacy() / "clash.jpg"), "legacy bytes");
  EXPECT_EQ(read(managed() / "clash.jpg"), "managed");
}

// Moving a link into the served folder would let the asset scheme read its target.
TEST_F(LegacyAttachments, SymbolicLinksStayInLegacyFolder) {
  write(dir_ / "secret.txt", "secret");
  write(legacy() / "photo.jpg", "P");
  fs::create_symlink(dir_ / "secret.txt", legacy() / "link.txt");
  // The first round has no managed folder and the second an empty one, so links are checked both
  // when the folder is absent and when it is already there.
  for (const bool managed_exists : {false, true}) {
    SCOPED_TRACE(managed_exists);
    if (managed_exists) {
      // Clears the first round's result before making the empty managed folder.
      fs::remove_all(dir_ / "resources");
      fs::create_directories(managed());
    }
    ASSERT_THAT(adopt_legacy_attachments(dir_), IsOk());
    EXPECT_EQ(read(managed() / "photo.jpg"), "P");
    // symlink_status looks at the link itself rather than following it to secret.txt, so any moved
    // link would be caught.
    EXPECT_FALSE(fs::exists(fs::symlink_status(managed() / "link.txt")));
    EXPECT_TRUE(fs::is_symlink(legacy() / "link.txt"));
    // Put the photo back for the second round.
    fs::rename(managed() / "photo.jpg", legacy() / "photo.jpg");
  }
}

}  // namespace
}  // namespace lumapost
