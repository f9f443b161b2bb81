// The lead-source listing through the channel, over the real migrated database.
#include <gtest/gtest.h>

#include "commands/invoke.h"
#include "support/migrated_state.h"

namespace lumapost {
namespace {

using Kind = InvokeReply::Kind;

// Runs commands over MigratedState with no worker and no shell.
class CollectionCommands : public ::testing::Test {
 protected:
  InvokeReply call(std::string_view name, std::string_view args) {
    return invoke_command(CommandEnv{t_.state.get(), nullptr, nullptr, true}, name, args);
  }
  testing::MigratedState t_;
};

TEST_F(CollectionCommands, ListsActiveSourcesBuiltInsFirstThenByNameIgnoringCase) {
  // Adds three user sources and archives zeta by setting archived_at.
  t_.exec(
      "INSERT INTO lead_sources(id,workspace_id,name,is_builtin,created_at) VALUES"
      "('s-b','local','beta',0,1),('s-a','local','Alpha',0,1),('s-z','local','zeta',0,1);"
      "UPDATE lead_sources SET archived_at = 5 WHERE id = 's-z';");
  // Built-ins come first, import before manual. Then "Alpha" sorts before "beta" despite the
  // capital letter. User sources have a null sourceKey.
  constexpr const char* kActive =
      R"({"id":"source-import","name":"Contact import","sourceKey":"import","isBuiltin":true,"isArchived":false},)"
      R"({"id":"source-manual","name":"Manual entry","sourceKey":"manual","isBuiltin":true,"isArchived":false},)"
      R"({"id":"s-a","name":"Alpha","sourceKey":null,"isBuiltin":false,"isArchived":false},)"
      R"({"id":"s-b","name":"beta","sourceKey":null,"isBuiltin":false,"isArchived":false})";

  InvokeReply active = call("list_lead_sources", R"({"includeArchived":false})");
  ASSERT_EQ(active.kind, Kind::kResult) << active.json;
  EXPECT_EQ(active.json, std::string("[") + kActive + "]");

  InvokeReply all = call("list_lead_sources", R"({"includeArchived":true})");
  ASSERT_EQ(all.kind, Kind::kResult) << all.json;
  // The archived zeta comes last. It is also last by name, so this does not show whether archived
  // sources are sorted separately.
  EXPECT_EQ(all.json, std::string("[") + kActive +
                          R"(,{"id":"s-z","name":"zeta","sourceKey":null,"isBuiltin":false,"isArchived":true}])");
}

TEST_F(CollectionCommands, TheFlagMustBeABoolean) {
  // A missing flag and a string flag both fail at dispatch; there is no default of false.
  for (const char* args : {R"({})", R"({"includeArchived":"yes"})"}) {
    InvokeReply reply = call("list_lead_sources", args);
    EXPECT_EQ(reply.kind, Kind::kDispatchFailure) << args;
    EXPECT_NE(reply.json.find("invalid args `includeArchived` for command `list_lead_sources`"), std::string::npos)
        << reply.json;
  }
}

}  // namespace
}  // namespace lumapost
