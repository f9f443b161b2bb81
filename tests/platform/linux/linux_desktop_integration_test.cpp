/*
 * Checks the Linux desktop integration. Enabling launch at startup writes one desktop entry with
 * fixed text and mode 0644, and enabling twice still leaves one file. Disabling removes it and
 * succeeds when nothing was registered, and a file standing where the folder belongs gives an
 * error text. Further tests cover quoting of the executable path, refusal of paths that would
 * break the entry, how the autostart folder is found from the environment, and notifications,
 * which need a session bus.
 */
#include "platform/linux/linux_desktop_integration.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/linux/xdg_autostart.h"
#include "support/fake_environment.h"

namespace lumapost {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class AutostartEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so each test gets its own fresh root.
    std::string pattern = (fs::temp_directory_path() / "lumapost-autostart-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  // The fixture never creates this folder, so tests can see whether the integration makes it.
  fs::path folder() const { return root_ / "autostart"; }
  // Lists the file names in the autostart folder, or none when the folder does not exist.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    if (!fs::exists(folder())) return names;
    for (const auto& entry : fs::directory_iterator(folder())) names.push_back(entry.path().filename().string());
    return names;
  }
  std::string entry_text() const {
    std::ifstream in(folder() / "com.norvane.lumapost.desktop");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path root_;
};

TEST_F(AutostartEntry, EnableWritesOneEntryAndDisableLeavesNothing) {
  LinuxDesktopIntegration desktop({.autostart_folder = folder(), .executable = "/usr/bin/lumapost"});
  ASSERT_TRUE(desktop.set_launch_at_startup(true).has_value());
  ASSERT_TRUE(desktop.set_launch_at_startup(true).has_value());  // replaces, never duplicates
  EXPECT_EQ(files(), std::vector<std::string>{"com.norvane.lumapost.desktop"});
  EXPECT_EQ(entry_text(),
            "[Desktop Entry]\nType=Application\nName=Lumapost\nExec=\"/usr/bin/lumapost\"\nTerminal=false\n"
            "X-GNOME-Autostart-enabled=true\n");
  // Only the permission bits are compared: read and write for the owner, read for everyone else.
  EXPECT_EQ(fs::status(folder() / "com.norvane.lumapost.desktop").permissions() & fs::perms::all,
            fs::perms(0644));
  ASSERT_TRUE(desktop.set_launch_at_startup(false).has_value());
  // Disabling removes the entry and leaves no other file behind.
  EXPECT_THAT(files(), IsEmpty());
}

TEST_F(AutostartEntry, DisablingWithoutRegistrationSucceeds) {
  LinuxDesktopIntegration desktop({.autostart_folder = folder(), .executable = "/usr/bin/lumapost"});
  EXPECT_TRUE(desktop.set_launch_at_startup(false).has_value());
  // Disabling does not create the folder.
  EXPECT_FALSE(fs::exists(folder()));
}

TEST_F(AutostartEntry, UnusableFolderFailsWithATextAndNeverAborts) {
  // A file where the folder should be fails even for root, who ignores permissions.
  std::ofstream(folder()) << "not a folder";
  LinuxDesktopIntegration desktop({.autostart_folder = folder(), .executable = "/usr/bin/lumapost"});
  auto result = desktop.set_launch_at_startup(true);
  ASSERT_FALSE(result.has_value());
  EXPECT_THAT(result.error(), HasSubstr("autostart"));
  // The blocking file is left in place.
  EXPECT_TRUE(fs::is_regular_file(folder()));
}

TEST(AutostartEntryText, QuotesThePathAsOneArgument) {
  auto text = autostart_entry_text(R"(/opt/my "app"/$bin\lp%1)");
  ASSERT_TRUE(text.has_value());
  // The whole path is wrapped in one pair of quotes. Each quote and dollar sign gains two
  // backslashes, each backslash becomes four, and the percent sign is doubled.
  EXPECT_THAT(*text, HasSubstr(R"(Exec="/opt/my \\"app\\"/\\$bin\\\\lp%%1")" "\n"));
}

TEST(AutostartEntryText, RefusesAPathThatWouldBreakTheEntry) {
  // A newline would begin a new key line in the entry, so such a path is refused; an empty path is
  // refused too.
  EXPECT_FALSE(autostart_entry_text("/tmp/x\nExec=/bin/evil").has_value());
  EXPECT_FALSE(autostart_entry_text("").has_value());
}

TEST(AutostartFolder, FollowsXdgConfigHomeThenHome) {
  auto env = testing::fake_environment;
  EXPECT_EQ(autostart_folder(env({{"XDG_CONFIG_HOME", "/c"}, {"HOME", "/h"}})), fs::path("/c/autostart"));
  // A relative XDG_CONFIG_HOME is ignored in favour of HOME/.config.
  EXPECT_EQ(autostart_folder(env({{"XDG_CONFIG_HOME", "rel"}, {"HOME", "/h"}})), fs::path("/h/.config/autostart"));
  // With neither variable set there is no folder at all.
  EXPECT_EQ(autostart_folder(env({})), std::nullopt);
}

TEST(LinuxNotifications, AvailableAndShowingReportsTheServiceError) {
  LinuxDesktopIntegration desktop;
  // Availability is checked before the bus check and must succeed even without a session bus.
  EXPECT_TRUE(desktop.ensure_notifications_available().has_value());
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) GTEST_SKIP() << "no session bus";
  auto shown = desktop.show_notification("Lumapost", "test notification");
  // The test session bus has no notification daemon; a desktop session may have one.
  if (!shown.has_value()) {
    // A failure must name the notification service in its text.
    EXPECT_THAT(shown.error(), HasSubstr("org.freedesktop.Notifications"));
  }
}

}  // namespace
}  // namespace lumapost
