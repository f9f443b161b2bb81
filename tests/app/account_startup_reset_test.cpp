// A connection cut off by the end of the program (the row left "connecting") is reset by the
// next start, and the account can then be connected again through its command.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>

#include "app/setup.h"
#include "application/recovery/recovery.h"
#include "commands/invoke.h"
#include "fakes/fake_graph_server.h"
#include "fakes/memory_secure_store.h"
#include "infrastructure/meta_cloud/meta_cloud_transport.h"
#include "support/expected_matchers.h"

namespace lumapost {
namespace {
namespace fs = std::filesystem;
using ::lumapost::testing::FakeGraphServer;
using ::lumapost::testing::IsOk;
using nlohmann::json;

// Each test gets a data folder under the temp directory named by the process id, plus a fake Graph
// server. Every start shares one in-memory secure store, so the access token saved by the first
// start can be read by the next.
class AccountStartupReset : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("lp-account-reset-" + std::to_string(::getpid()));
    // Clears anything left by an earlier run that had the same process id.
    fs::remove_all(dir_);
    // The listing contains the phone number id the test account uses, which the create and connect
    // commands look up.
    server_.reply("/v24.0/102030405060/phone_numbers",
                  FakeGraphServer::json(R"({"data":[{"id":"998877665544","verified_name":"Acme Shop",)"
                                        R"("display_phone_number":"+60 12-345 6789"}]})"));
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A start of the program whose Meta transport talks to the fake Graph server.
  std::unique_ptr<AppRuntime> start() {
    SetupOptions options;
    options.data_dir = dir_;
    // No background worker runs, so the test drives every change through commands and direct SQL.
    options.start_worker = false;
    auto runtime = setup_application(options);
    EXPECT_THAT(runtime, IsOk());
    if (!runtime) return nullptr;
    ::lumapost::GraphEndpointForTesting endpoint{server_.base_url(), server_.ca_file()};
    auto meta = build_meta_cloud_client_for_testing(store_, dir_, endpoint);
    EXPECT_TRUE(meta.has_value());
    (*runtime)->state->secure_store = store_;
    (*runtime)->state->transports["meta_cloud"] = *meta;
    return std::move(*runtime);
  }
  static json ok(AppRuntime& runtime, std::string_view name, const std::string& args) {
    const InvokeReply reply = invoke_command({runtime.state.get(), nullptr, nullptr, false}, name, args);
    EXPECT_EQ(reply.kind, InvokeReply::Kind::kResult) << name << ": " << reply.json;
    // A reply that is not valid JSON parses to a discarded value rather than throwing, so the
    // test's checks fail in place of a crash.
    return json::parse(reply.json, nullptr, false);
  }

  fs::path dir_;
  FakeGraphServer server_;
  std::shared_ptr<::lumapost::testing::MemorySecureStore> store_ =
      std::make_shared<::lumapost::testing::MemorySecureStore>();
};

TEST_F(AccountStartupReset, AnInterruptedConnectionIsDisconnectedAtTheNextStartAndConnectsAgain) {
  std::string id;
  {
    // first lives only inside this block, so destroying it stands for the program ending.
    auto first = start();
    ASSERT_NE(first, nullptr);
    id = ok(*first, "create_meta_cloud_account",
            R"({"input":{"displayName":"Shop","wabaId":"102030405060","phoneNumberId":"998877665544",)"
            R"("accessToken":"EAAGtestTOKENvalue1234567890secret"}})")["id"];
    // The process dies between the intermediate write and the outcome.
    auto db = first->state->db->lock();
    // Writing 'connecting' directly imitates a process that died after the intermediate state was
    // stored but before the outcome was.
    auto write = db->prepare("UPDATE messaging_accounts SET connection_state = 'connecting' WHERE id = ?");
    ASSERT_TRUE(write.has_value());
    write->bind(1, id);
    ASSERT_TRUE(write->run().has_value());
  }
  // A second start on the same data folder runs startup recovery. Recovery should turn the stuck
  // row into disconnected with INTERRUPTED, and record one recovered account state under a
  // 'startup' trigger.
  auto next = start();
  ASSERT_NE(next, nullptr);
  const json listed = ok(*next, "list_messaging_accounts", "{}");
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["connectionState"], "disconnected");
  EXPECT_EQ(listed[0]["lastErrorCode"], "INTERRUPTED");
  auto run = load_latest_integrity_run(*next->state);
  ASSERT_THAT(run, IsOk());
  EXPECT_EQ(run->trigger, "startup");
  EXPECT_EQ(run->recovered.account_states, 1u);

  // Reconnecting the reset account must succeed and clear lastErrorCode to null.
  const json connected = ok(*next, "connect_messaging_account", R"({"input":{"accountId":")" + id + R"("}})");
  EXPECT_EQ(connected["connectionState"], "connected");
  EXPECT_EQ(connected["lastErrorCode"], nullptr);
}

}  // namespace
}  // namespace lumapost
