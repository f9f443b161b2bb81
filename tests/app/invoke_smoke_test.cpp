// Single commands through the built binary on a fresh data folder.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/lumapost_process.h"
#include "support/schema_version.h"

namespace lumapost {
namespace {
using testing::current_schema_version;
using testing::healthy_database_reply;

using testing::LumapostProcess;

// Both commands run as separate processes on the same folder, so the second sees the database the
// first created. finish() reads all output before the status is checked.
TEST(InvokeSmoke, BootstrapAndDatabaseHealthOnAFreshFolder) {
  auto dir = testing::fresh_data_dir("invoke-smoke");
  {
    LumapostProcess process({"--data-dir", dir.string(), "--invoke", "bootstrap_app", "{}"});
    auto result = process.finish();
    EXPECT_EQ(result.exit_code, 0) << result.out;
    // With exceptions off, bad output parses to a discarded value instead of throwing, and the
    // next assertion prints the raw text.
    const auto snapshot = nlohmann::json::parse(result.out, nullptr, false);
    ASSERT_TRUE(snapshot.is_object()) << result.out;
    EXPECT_EQ(snapshot["database"]["schemaVersion"], current_schema_version());
    EXPECT_EQ(snapshot["recovery"]["trigger"], "startup");
    EXPECT_EQ(snapshot["workspaceName"], "My workspace");
  }
  {
    LumapostProcess process({"--data-dir", dir.string(), "--invoke", "database_health"});
    auto result = process.finish();
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, healthy_database_reply() + "\n");
  }
  // Removes the folder from fresh_data_dir, whose name includes the process id.
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace lumapost
