/*
 * Checks on Linux that a program launched to open a link does not inherit variables set through
 * set_shell_only_environment, while variables the user had already set still reach it. The test
 * builds a private XDG tree under the temp folder whose default https handler is a shell script
 * that dumps its environment. It points the XDG variables at that tree, sets two variables,
 * launches a URL and reads the dump back.
 */
#include "platform/open_url.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace lumapost {
namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// Polls every 20 ms for up to 10 s; on timeout it returns "", which the test reads as the handler
// never starting.
std::string wait_for_file(const fs::path& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    // The recorder writes to a side file and renames it, so a file that is there is complete.
    if (fs::exists(path)) {
      std::ifstream in(path);
      std::stringstream text;
      text << in.rdbuf();
      return text.str();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return "";
}

// The desktop's https handler, in folders of the test's own, is a script that records the
// environment it was started with: what a browser opened for a link would inherit.
TEST(OpenUrl, LaunchedProgramsDoNotInheritTheShellOnlyEnvironment) {
  // The process id keeps concurrent runs apart, and remove_all clears anything left under the same
  // name.
  const fs::path root = fs::temp_directory_path() / ("lumapost-open-url-" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path recorded = root / "env.txt";
  // The script writes to a .part file and renames it, which is what wait_for_file relies on.
  write_file(root / "record.sh", "#!/bin/sh\nenv > '" + recorded.string() + ".part'\nmv '" + recorded.string() +
                                     ".part' '" + recorded.string() + "'\n");
  // owner_all includes execute, so the desktop entry's Exec line can run the script.
  fs::permissions(root / "record.sh", fs::perms::owner_all);
  write_file(root / "data/applications/lumapost-test-recorder.desktop",
             "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + (root / "record.sh").string() +
                 " %u\nMimeType=x-scheme-handler/https;\n");
  write_file(root / "config/mimeapps.list",
             "[Default Applications]\nx-scheme-handler/https=lumapost-test-recorder.desktop\n");
  ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  ::setenv("XDG_DATA_DIRS", (root / "none").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  ::setenv("XDG_CONFIG_DIRS", (root / "none").c_str(), 1);

  ::setenv("LUMAPOST_TEST_USER_SET", "mine", 1);
  ::unsetenv("LUMAPOST_TEST_SHELL_ONLY");
  // An existing value ("mine") is kept, and only the unset variable takes "ours", as the two
  // checks below show.
  set_shell_only_environment("LUMAPOST_TEST_USER_SET", "ours");
  set_shell_only_environment("LUMAPOST_TEST_SHELL_ONLY", "ours");
  EXPECT_STREQ(std::getenv("LUMAPOST_TEST_USER_SET"), "mine");
  EXPECT_STREQ(std::getenv("LUMAPOST_TEST_SHELL_ONLY"), "ours");

  ASSERT_TRUE(launch_default_for_uri("https://example.invalid/help"));
  // The leading newline lets every search anchor at a line start, including for the dump's first
  // line.
  const std::string environment = "\n" + wait_for_file(recorded);
  ASSERT_NE(environment, "\n") << "the handler was not started";
  EXPECT_NE(environment.find("\nLUMAPOST_TEST_USER_SET=mine\n"), std::string::npos);
  EXPECT_EQ(environment.find("LUMAPOST_TEST_SHELL_ONLY"), std::string::npos);
  fs::remove_all(root);
}

}  // namespace
}  // namespace lumapost
