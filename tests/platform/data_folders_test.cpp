/*
 * Checks how resolve_data_folders chooses the roaming and local folders. An explicit option comes
 * first, then LUMAPOST_DATA_DIR, then the XDG data and state variables, then defaults under HOME.
 * A table of named cases drives one parameterised test against a fake environment. Separate tests
 * cover the file and folder names derived from the roaming folder, relative options, and failure
 * without a usable home.
 */
#include "platform/data_folders.h"

#include <map>

#include <gtest/gtest.h>

#include "support/expected_matchers.h"
#include "support/fake_environment.h"
#include "support/named_case.h"

namespace lumapost {
namespace {

using ::lumapost::testing::CaseName;
using ::lumapost::testing::NamedCase;

using testing::IsErrorKind;
using testing::IsOk;

// One row: the option as given (absent or text), the variables of the fake environment, and the
// two folders expected.
struct Case : NamedCase<Case> {
  std::optional<std::string> option;
  std::map<std::string, std::string> environment;
  const char* roaming;
  const char* local;
};

class DataFolderResolution : public ::testing::TestWithParam<Case> {};

TEST_P(DataFolderResolution, PicksOptionThenVariableThenXdg) {
  const Case& c = GetParam();
  std::optional<std::filesystem::path> option;
  // An empty option string still becomes a path here; the EmptyOptionIsNoOption row shows that the
  // resolver then treats it as absent.
  if (c.option) option = *c.option;
  auto folders = resolve_data_folders(option, testing::fake_environment(c.environment));
  ASSERT_THAT(folders, IsOk());
  EXPECT_EQ(folders->roaming, c.roaming);
  EXPECT_EQ(folders->local, c.local);
}

// The rows show several rules. Relative or empty XDG values fall back to HOME. An explicit folder
// gets roaming and local subfolders. A trailing slash on the option changes nothing. An option
// outranks the variable, which in turn outranks XDG.
INSTANTIATE_TEST_SUITE_P(
    Table, DataFolderResolution,
    ::testing::Values(
        Case{"HomeDefaults", std::nullopt, {{"HOME", "/home/u"}},
             "/home/u/.local/share/com.norvane.lumapost", "/home/u/.local/state/com.norvane.lumapost"},
        Case{"XdgVariables", std::nullopt,
             {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/d"}, {"XDG_STATE_HOME", "/s"}},
             "/d/com.norvane.lumapost", "/s/com.norvane.lumapost"},
        Case{"RelativeXdgIgnored", std::nullopt,
             {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "rel"}, {"XDG_STATE_HOME", ""}},
             "/home/u/.local/share/com.norvane.lumapost", "/home/u/.local/state/com.norvane.lumapost"},
        Case{"VariableOverridesXdg", std::nullopt,
             {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/d"}, {"LUMAPOST_DATA_DIR", "/portable"}},
             "/portable/roaming", "/portable/local"},
        Case{"OptionOverridesVariable", "/opt/lp/", {{"LUMAPOST_DATA_DIR", "/portable"}},
             "/opt/lp/roaming", "/opt/lp/local"},
        Case{"EmptyOptionIsNoOption", "", {{"LUMAPOST_DATA_DIR", "/portable"}},
             "/portable/roaming", "/portable/local"}),
    CaseName());

TEST(DataFolders, NamesTheDatabaseAndAttachmentFolders) {
  // The database and both attachment folders sit under roaming; the legacy folder sits directly in
  // roaming rather than under resources.
  auto folders = resolve_data_folders("/x", testing::fake_environment({}));
  ASSERT_THAT(folders, IsOk());
  EXPECT_EQ(folders->database_file(), "/x/roaming/lumapost.db");
  EXPECT_EQ(folders->attachments_folder(), "/x/roaming/resources/attachments");
  EXPECT_EQ(folders->legacy_attachments_folder(), "/x/roaming/attachments");
}

TEST(DataFolders, RelativeOptionIsTakenFromTheWorkingDirectory) {
  // A relative option is joined to the current working directory before the subfolders are added.
  auto folders = resolve_data_folders("data", testing::fake_environment({}));
  ASSERT_THAT(folders, IsOk());
  EXPECT_EQ(folders->roaming, std::filesystem::current_path() / "data" / "roaming");
}

TEST(DataFolders, WithoutHomeOrExplicitFolderFails) {
  // A relative HOME counts as no home, so with neither option nor variable the resolution fails
  // with a filesystem error.
  EXPECT_THAT(resolve_data_folders(std::nullopt, testing::fake_environment({{"HOME", "relative"}})),
              IsErrorKind(ErrorKind::kFilesystem));
}

}  // namespace
}  // namespace lumapost
