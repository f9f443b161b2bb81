/*
 * Tests import_reusable_attachment_file end to end against a scratch folder and the fixture's
 * database and clock. Each test writes the picked file under dir_/picked and imports it into
 * folder_. It then checks three things: the returned record, the rows in reusable_attachments and
 * audit_events, and the files under folder_/templates. A successful import copies the file under a
 * generated 36-character stem with a lowercased extension. Refused files, folder failures and
 * failed registrations leave no row, and the refused and failed ones also leave no copied file.
 */
#include "application/templates/attachment_import.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/shell/asset_path.h"
#include "application/templates/reusable_attachments.h"
#include "support/expected_matchers.h"
#include "support/test_app.h"
#include "support/test_folder.h"

namespace lumapost::templates {
namespace {

namespace fs = std::filesystem;
using ::lumapost::testing::IsError;
using ::lumapost::testing::IsErrorKind;
using ::lumapost::testing::IsOk;
using ::lumapost::testing::TestAppFixture;

// Shared by the zero-byte case and the one-byte-over case, because both sizes get the same refusal
// message.
constexpr const char* kSizeRange = "the attachment must be between 1 byte and 100 MB";

class AttachmentImport : public TestAppFixture {
 protected:
  // picked() opens files inside this folder, and std::ofstream does not create missing
  // directories, so the folder has to exist first.
  AttachmentImport() { fs::create_directories(dir_ / "picked"); }

  fs::path picked(const std::string& name, const std::string& bytes = "data") {
    const fs::path path = dir_ / "picked" / name;
    // The temporary stream flushes and closes at the end of this statement, so the file is
    // complete before the path is returned. The default "data" gives a four-byte file, which is
    // inside the accepted size range.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // A file of `size` bytes that takes no disk space.
  fs::path sparse(const std::string& name, std::uintmax_t size) {
    // Starts from an empty file written by picked(). resize_file then extends it with zero bytes
    // to exactly `size`, which lets the 100 MB limit be tested without writing the data.
    const fs::path path = picked(name, "");
    fs::resize_file(path, size);
    return path;
  }
  // folder_ is passed as the data folder. The copy lands in its "templates" subfolder, as
  // managed_files() and the safe_relative_path check show.
  Result<ReusableAttachmentRecord> import(const fs::path& path) {
    return import_reusable_attachment_file(*state_.db, *clock_, folder_, path);
  }
  // The names of the files in the managed templates folder.
  std::vector<std::string> managed_files() {
    std::vector<std::string> names;
    // The error_code overload turns a missing templates folder into an empty listing instead of an
    // exception. The refusal tests rely on this when no folder was ever created.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder_ / "templates", ec)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
  std::int64_t rows() { return count("SELECT count(*) FROM reusable_attachments"); }

  lumapost::testing::TestFolder scratch_{"lumapost-attachment-import"};
  // Declared after scratch_ so the TestFolder exists before this reference binds to its path.
  // folder_ below depends on dir_ in the same way.
  const fs::path& dir_ = scratch_.path();
  const fs::path folder_ = dir_ / "roaming" / "resources" / "attachments";
};

TEST_F(AttachmentImport, CopiesThePickedFileUnderANewNameAndRegistersIt) {
  const auto record = import(picked("PHOTO.JPG", "jpeg bytes"));
  ASSERT_THAT(record, IsOk());
  EXPECT_EQ(record->kind, "image");
  EXPECT_EQ(record->mime_type, "image/jpeg");
  EXPECT_EQ(record->file_name, "PHOTO.JPG");
  // "jpeg bytes" is 10 characters, hence a byte_size of 10.
  EXPECT_EQ(record->byte_size, 10);

  const std::vector<std::string> files = managed_files();
  ASSERT_EQ(files.size(), 1u);
  const fs::path copy(files[0]);
  EXPECT_EQ(copy.extension(), ".jpg");
  // The stem is a generated 36-character name, and the next check shows it is not the record id.
  EXPECT_EQ(copy.stem().string().size(), 36u);
  EXPECT_NE(copy.stem().string(), record->id);
  // The row stores the path relative to folder_, so it matches the asset path the window requests
  // below.
  EXPECT_EQ(text("SELECT safe_relative_path FROM reusable_attachments"), "templates/" + files[0]);
  EXPECT_EQ(count("SELECT count(*) FROM audit_events WHERE event_type = 'reusable_attachment.imported'"), 1);

  // The window serves the copy through the asset scheme.
  const auto served = resolve_asset_path(folder_, "/templates/" + files[0]);
  ASSERT_THAT(served, IsOk());
  // Compared after canonicalising, because resolve_asset_path returns a resolved path inside
  // folder_.
  EXPECT_EQ(*served, fs::canonical(folder_ / "templates" / files[0]));
  std::ifstream in(*served, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "jpeg bytes");
}

TEST_F(AttachmentImport, ImportingTheSameFileTwiceMakesTwoAttachments) {
  const fs::path path = picked("offer.pdf");
  ASSERT_THAT(import(path), IsOk());
  ASSERT_THAT(import(path), IsOk());
  // Import does not deduplicate: the same source gives two rows and two separately named copies.
  EXPECT_EQ(rows(), 2);
  EXPECT_EQ(managed_files().size(), 2u);
}

TEST_F(AttachmentImport, RefusesPickedFilesItCannotTake) {
  // A directory named like a PDF. It has a supported extension but must still be refused as "not a
  // file".
  fs::create_directories(dir_ / "picked" / "folder.pdf");
  struct Case {
    fs::path path;
    const char* detail;
  };
  // ".pdf" counts as a file name with no extension in std::filesystem, so it gets the extension
  // message, not the type message. "\xFF" can never appear in UTF-8, so it trips the Unicode
  // check.
  const Case cases[] = {
      {dir_ / "picked" / "missing.pdf", "the selected attachment is not a file"},
      {dir_ / "picked" / "folder.pdf", "the selected attachment is not a file"},
      {picked("name\xFF.pdf"), "the attachment file name is not valid Unicode"},
      {picked("README"), "the attachment requires a supported extension"},
      {picked(".pdf"), "the attachment requires a supported extension"},
      {picked("clip.gif"), "the attachment type is not supported"},
      {picked("clip.mov"), "the attachment type is not supported"},
      {picked("photo.jfif"), "the attachment type is not supported"},
      {picked("list.csv"), "the attachment type is not supported"},
      {picked("empty.pdf", ""), kSizeRange},
      {sparse("huge.pdf", kMaxAttachmentBytes + 1), kSizeRange},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.filename().string());
    EXPECT_THAT(import(c.path), IsError(ErrorKind::kValidation, c.detail));
  }
  // All eleven refusals together leave no row and no templates folder content.
  EXPECT_EQ(rows(), 0);
  EXPECT_TRUE(managed_files().empty());
}

TEST_F(AttachmentImport, TakesAFileOfExactlyTheLimit) {
  const auto record = import(sparse("limit.pdf", kMaxAttachmentBytes));
  ASSERT_THAT(record, IsOk());
  EXPECT_EQ(record->byte_size, kMaxAttachmentBytes);
  const std::vector<std::string> files = managed_files();
  ASSERT_EQ(files.size(), 1u);
  // The copy keeps the full size, so the limit is inclusive and nothing is truncated.
  EXPECT_EQ(fs::file_size(folder_ / "templates" / files[0]), static_cast<std::uintmax_t>(kMaxAttachmentBytes));
}

TEST_F(AttachmentImport, FailedRegistrationLeavesNoRowNoFileAndNoPart) {
  // A TEMP trigger aborts every insert into reusable_attachments, so the import fails at the
  // database step after the extension and size checks pass.
  exec("CREATE TEMP TRIGGER refuse_attachments BEFORE INSERT ON reusable_attachments "
       "BEGIN SELECT RAISE(ABORT, 'refused for the test'); END");
  EXPECT_THAT(import(picked("offer.pdf")), IsErrorKind(ErrorKind::kDatabase));
  EXPECT_EQ(rows(), 0);
  EXPECT_EQ(count("SELECT count(*) FROM audit_events WHERE event_type = 'reusable_attachment.imported'"), 0);
  // Whatever was written under templates before the insert failed is gone again.
  EXPECT_TRUE(managed_files().empty());
}

TEST_F(AttachmentImport, FolderFailuresAreFilesystemErrors) {
  fs::create_directories(folder_);
  // A regular file sits where the templates folder belongs, so creating that folder fails.
  std::ofstream(folder_ / "templates") << "a file where the folder should be";
  EXPECT_THAT(import(picked("offer.pdf")), IsErrorKind(ErrorKind::kFilesystem));
  EXPECT_EQ(rows(), 0);
  // With no data folder at all the failure is internal, not a filesystem error.
  EXPECT_THAT(import_reusable_attachment_file(*state_.db, *clock_, std::nullopt, picked("offer.pdf")),
              IsError(ErrorKind::kInternal, "the application data folder is unavailable"));
}

}  // namespace
}  // namespace lumapost::templates
