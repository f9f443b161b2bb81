// Test builds can send the Meta transport that start-up registers to a fake Graph peer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/setup_hooks.h"
#include "domain/messaging/messaging_transport.h"
#include "fakes/fake_graph_server.h"
#include "fakes/memory_secure_store.h"
#include "support/expected_matchers.h"

namespace lumapost {
namespace {

using testing::FakeGraphServer;
using testing::IsOk;

// The endpoint and CA variables are set only around build_transports, yet connect later still
// reaches the fake peer. So the transport must take them when it is built.
TEST(SetupGraphEndpoint, TheRegisteredMetaTransportTalksToTheNamedPeer) {
  FakeGraphServer server;
  server.reply("/v24.0/102030405060/phone_numbers",
               FakeGraphServer::json(R"({"data":[{"id":"998877665544","display_phone_number":"+60 1"}]})"));
  ::setenv("LUMAPOST_TEST_GRAPH_ENDPOINT", server.base_url().c_str(), 1);
  ::setenv("LUMAPOST_TEST_GRAPH_CA", server.ca_file().c_str(), 1);
  auto store = std::make_shared<testing::MemorySecureStore>();
  // The second argument is the folder holding the fake server's CA file.
  auto transports = setup_hooks::build_transports(store, std::filesystem::path(server.ca_file()).parent_path());
  ::unsetenv("LUMAPOST_TEST_GRAPH_ENDPOINT");
  ::unsetenv("LUMAPOST_TEST_GRAPH_CA");
  ASSERT_THAT(transports, IsOk());

  auto& meta = *transports->at(std::string(kMetaCloudTransportKind));
  const char* account = "0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b";
  // Credentials go into the in-memory store shared with the transport, and connect then reads them
  // back for the same account.
  ASSERT_THAT(meta.save_credentials(account, {"102030405060", "998877665544", "v24.0", "EAAGtestTOKENvalue1234567890"}),
              IsOk());
  auto outcome = meta.connect(account);
  ASSERT_THAT(outcome, IsOk());
  EXPECT_EQ(outcome->state, kStateConnected);
  // During connect the fake peer saw exactly one request.
  EXPECT_EQ(server.request_count(), 1u);
}

}  // namespace
}  // namespace lumapost
