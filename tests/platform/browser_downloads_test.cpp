// The files handed to the browser page: private, fetched once, gone when expired or at the end.
#include "platform/browser_downloads.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fakes/fake_clock.h"

namespace lumapost {
namespace {

namespace fs = std::filesystem;

// Reads the whole stream through its buffer; used on the stream that take hands back.
std::string read_all(std::ifstream& in) {
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Counts entries directly inside folder, without descending into subfolders.
std::size_t files_in(const fs::path& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
  return count;
}

class BrowserDownloadsTest : public ::testing::Test {
 protected:
  // parent_ is removed before and after each test, so no test sees folders left by another.
  BrowserDownloadsTest() { fs::remove_all(parent_); }
  ~BrowserDownloadsTest() override { fs::remove_all(parent_); }

  std::unique_ptr<BrowserDownloads> make() {
    // The lifetime of 60'000 on the fake clock is what the expiry test steps against: one tick
    // short keeps a file, and the next tick expires it.
    auto made = BrowserDownloads::create(parent_, clock_, 60'000);
    // On failure the formatted error appears in the test output and nullptr is returned for the
    // caller to assert on.
    EXPECT_TRUE(made) << (made ? "" : format_app_error(made.error()));
    return made ? std::move(*made) : nullptr;
  }
  // A prepared download holding `text`.
  PreparedDownload written(BrowserDownloads& downloads, const std::string& text) {
    auto prepared = downloads.prepare("contacts.csv");
    EXPECT_TRUE(prepared);
    // The test writes the content itself at the path prepare gave out, truncating anything already
    // there.
    std::ofstream(prepared->path, std::ios::binary | std::ios::trunc) << text;
    return *prepared;
  }

  // The name includes this process id, so separate test processes use separate parents.
  const fs::path parent_ = fs::temp_directory_path() / ("lumapost-downloads-" + std::to_string(::getpid()));
  testing::FakeClock clock_;
};

// Each download is handed out once. take returns its name, size and an open stream and removes the
// file; a second take of the same id fails while other downloads stay.
TEST_F(BrowserDownloadsTest, HandsEachFileOutOnceAndDeletesItFromTheFolder) {
  auto downloads = make();
  ASSERT_TRUE(downloads);
  struct stat info {};
  ASSERT_EQ(::stat(downloads->folder().c_str(), &info), 0);
  // Only the permission bits are compared, and they must be exactly 0700.
  EXPECT_EQ(info.st_mode & 0777, 0700u) << "the folder is the user's alone";

  const PreparedDownload first = written(*downloads, "first_name\nAisyah\n");
  const PreparedDownload second = written(*downloads, "other");
  // Ids are 32 characters long and differ between prepares.
  EXPECT_EQ(first.id.size(), 32u);
  EXPECT_NE(first.id, second.id);
  EXPECT_EQ(first.path.parent_path(), downloads->folder());

  auto taken = downloads->take(first.id);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->file_name, "contacts.csv");
  // The size is the byte count of the content: 11 for the first line plus 7 for the second,
  // newlines included, gives 18.
  EXPECT_EQ(taken->size, 18u);
  EXPECT_FALSE(fs::exists(first.path)) << "unlinked as it is handed out";
  // Although the path no longer exists, the stream returned by take still yields the full content.
  EXPECT_EQ(read_all(*taken->stream), "first_name\nAisyah\n");
  EXPECT_FALSE(downloads->take(first.id)) << "a second fetch finds nothing";
  EXPECT_TRUE(fs::exists(second.path)) << "the other download waits";
}

TEST_F(BrowserDownloadsTest, RefusesUnknownWithdrawnAndExpiredIdsAndDeletesTheirFiles) {
  auto downloads = make();
  ASSERT_TRUE(downloads);
  const PreparedDownload withdrawn = written(*downloads, "a");
  downloads->withdraw(withdrawn.id);
  EXPECT_FALSE(fs::exists(withdrawn.path));
  EXPECT_FALSE(downloads->take(withdrawn.id));

  const PreparedDownload expiring = written(*downloads, "b");
  // Each of these fails to match a live id exactly: empty, all zeros at the right length, one
  // character short, one character too long, or prefixed to climb out of the folder.
  for (const std::string& id : {std::string(), std::string(32, '0'), expiring.id.substr(1), expiring.id + "0",
                                std::string("../") + expiring.id}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(downloads->take(id));
  }
  // Just short of the lifetime the file must still exist. The download prepared at this moment
  // starts its own lifetime a tick before the older one expires.
  clock_.advance(59'999);
  const PreparedDownload fresh = written(*downloads, "c");
  EXPECT_TRUE(fs::exists(expiring.path)) << "not expired yet";
  // One more tick reaches the lifetime. take refuses the old id and its file is deleted, while the
  // download prepared a tick earlier is still within its lifetime.
  clock_.advance(1);
  EXPECT_FALSE(downloads->take(expiring.id));
  EXPECT_FALSE(fs::exists(expiring.path)) << "deleted once its lifetime passed";
  EXPECT_TRUE(downloads->take(fresh.id));
}

TEST_F(BrowserDownloadsTest, RemovesItsFolderAtTheEndAndFoldersThatDeadRunsLeft) {
  fs::create_directories(parent_);
  // A run that ended without cleaning up: its process is gone.
  const pid_t child = ::fork();
  // The child exits at once, and waiting for it ensures its pid belongs to no running process when
  // the folder named after it is made.
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);
  const fs::path dead = parent_ / ("downloads-" + std::to_string(child) + "-abcdef");
  // getppid names a process that is alive for the whole test.
  const fs::path live = parent_ / ("downloads-" + std::to_string(::getppid()) + "-abcdef");
  const fs::path other = parent_ / "notes";
  // Each folder gets a file, so survival is checked by the file rather than the empty folder.
  for (const auto& folder : {dead, live, other}) {
    fs::create_directories(folder);
    std::ofstream(folder / "left.csv") << "x";
  }

  fs::path folder;
  {
    // The inner scope destroys the downloads object. That must remove its own folder, even with an
    // unfetched file inside, and creating it must already have swept the dead run's folder.
    auto downloads = make();
    ASSERT_TRUE(downloads);
    folder = downloads->folder();
    written(*downloads, "never fetched");
    EXPECT_EQ(files_in(folder), 1u);
  }
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(live / "left.csv")) << "a running process keeps its folder";
  EXPECT_TRUE(fs::exists(other / "left.csv")) << "only download folders are touched";
}

TEST_F(BrowserDownloadsTest, CreateFailsWithAFilesystemErrorWhenTheParentCannotBeMade) {
  fs::create_directories(parent_);
  std::ofstream(parent_ / "file") << "x";
  // The parent path runs through a regular file, so making it fails. This call passes no lifetime
  // argument.
  auto made = BrowserDownloads::create(parent_ / "file" / "below", clock_);
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().kind(), ErrorKind::kFilesystem);
}

}  // namespace
}  // namespace lumapost
