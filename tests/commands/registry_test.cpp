// The C++ command table against src/commands/manifest.json, the file the UI client is made from.
#include "commands/registry.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <string>

namespace lumapost {
namespace {

// LUMAPOST_SOURCE_DIR comes from the build, so the file is read from the source tree rather than
// the working directory; nlohmann::json::parse throws on an unreadable or malformed file, which
// fails the calling test.
nlohmann::json load_manifest() {
  std::ifstream in(std::string(LUMAPOST_SOURCE_DIR) + "/src/commands/manifest.json");
  return nlohmann::json::parse(in);
}

// These are the words the manifest's "injected" arrays use; the "?" after the switch is reached
// only by a value outside the four enumerators and matches no manifest word.
std::string inject_word(Inject inject) {
  switch (inject) {
    case Inject::kState: return "state";
    case Inject::kWorker: return "worker";
    case Inject::kApp: return "app";
    case Inject::kWindow: return "window";
  }
  return "?";
}

TEST(CommandTable, EveryManifestCommandIsFoundWithTheManifestsFacts) {
  const auto manifest = load_manifest()["commands"];
  // Both sides are pinned to the same count, so a command added to only the manifest or only the
  // table fails here before any per-row check runs.
  ASSERT_EQ(manifest.size(), 133u);
  ASSERT_EQ(command_specs().size(), 133u);
  for (const auto& row : manifest) {
    const std::string name = row["name"];
    SCOPED_TRACE(name);
    const CommandEntry* entry = find_command(name);
    // ASSERT ends this row's checks because the entry is dereferenced on the next line.
    ASSERT_NE(entry, nullptr) << "no binding; regenerate with src/commands/tools/gen_command_table.py";
    const CommandSpec& spec = *entry->spec;
    EXPECT_EQ(spec.owner, row["owner"].get<std::string>());
    EXPECT_EQ(spec.async, row["async"].get<bool>());
    EXPECT_EQ(spec.result, row["result"].get<std::string>());
    std::vector<std::string> injected;
    // Vector equality is order-sensitive, so the injections must come in the manifest's order, not
    // merely as the same set.
    for (Inject i : spec.injections()) injected.push_back(inject_word(i));
    EXPECT_EQ(injected, row["injected"].get<std::vector<std::string>>());
    // A null "arg" means the command takes no argument, so the binding must decode no record type
    // either.
    if (row["arg"].is_null()) {
      EXPECT_FALSE(spec.has_argument());
      EXPECT_EQ(entry->binding->arg_type, "");
    } else {
      EXPECT_EQ(spec.arg_key, row["arg"]["key"].get<std::string>());
      EXPECT_EQ(spec.arg_type, row["arg"]["type"].get<std::string>());
      // The record the wrapper decodes is the one the manifest names.
      EXPECT_EQ(entry->binding->arg_type, row["arg"]["type"].get<std::string>());
    }
  }
}

// This is the opposite direction from the test above: every binding must name a manifest command
// and no name may be bound twice, and with the count of 133 the two sides match one to one.
TEST(CommandTable, EveryBindingIsAManifestCommandAndBoundOnce) {
  std::set<std::string> manifest_names;
  const auto manifest = load_manifest();
  for (const auto& row : manifest["commands"]) manifest_names.insert(row["name"].get<std::string>());
  std::set<std::string> bound;
  for (auto group : command_binding_groups()) {
    for (const CommandBinding& b : group) {
      EXPECT_TRUE(manifest_names.contains(std::string(b.name))) << b.name;
      // set::insert reports false in .second when the name is already present, which is how a
      // second binding of the same name shows up.
      EXPECT_TRUE(bound.insert(std::string(b.name)).second) << "bound twice: " << b.name;
    }
  }
  EXPECT_EQ(bound.size(), 133u);
}

TEST(CommandTable, NamesMatchByteForByte) {
  // Lookup is exact: a different case, a leading or trailing space, the empty name and a
  // plugin-style name each find nothing.
  for (const char* name : {"LIST_JOBS", "list_jobs ", " list_jobs", "List_jobs", "", "plugin:opener|open_url"}) {
    EXPECT_EQ(find_command(name), nullptr) << name;
  }
}

}  // namespace
}  // namespace lumapost
