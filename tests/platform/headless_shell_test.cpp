/*
 * Checks that the headless shell answers the open dialog from LUMAPOST_TEST_OPEN_PATH. An unset or
 * empty variable means cancelled, an absolute local path comes back as the chosen path, and a
 * location with a URL scheme is reported as not local.
 */
#include "platform/headless_shell.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace lumapost {
namespace {

// Test builds answer the open dialog from LUMAPOST_TEST_OPEN_PATH.
TEST(HeadlessOpenDialog, TellsPathCancelAndNonLocalApart) {
  // The shell is built with a null argument, and the dialog answers without it.
  HeadlessShellHandle shell(nullptr);
  ::unsetenv("LUMAPOST_TEST_OPEN_PATH");
  EXPECT_EQ(shell.choose_file_to_open({}).kind, OpenFileChoice::Kind::kCancelled);
  ::setenv("LUMAPOST_TEST_OPEN_PATH", "", 1);
  EXPECT_EQ(shell.choose_file_to_open({}).kind, OpenFileChoice::Kind::kCancelled);
  ::setenv("LUMAPOST_TEST_OPEN_PATH", "/tmp/people.csv", 1);
  const OpenFileChoice chosen = shell.choose_file_to_open({});
  EXPECT_EQ(chosen.kind, OpenFileChoice::Kind::kPath);
  EXPECT_EQ(chosen.path, "/tmp/people.csv");
  ::setenv("LUMAPOST_TEST_OPEN_PATH", "smb://server/people.csv", 1);
  // The variable is cleared afterwards so later tests in the process start without it.
  EXPECT_EQ(shell.choose_file_to_open({}).kind, OpenFileChoice::Kind::kNotLocal);
  ::unsetenv("LUMAPOST_TEST_OPEN_PATH");
}

}  // namespace
}  // namespace lumapost
